CO"Rectangles and wedges about the pen, which stays where it is.
EA2000,1500 from (1000,1000): (25,25) (50,25) (50,37.5) (25,37.5).
ER-500,-500: (25,25) (12.5,25) (12.5,12.5) (25,12.5). From (3000,1000)
RA4000,2000 fills (75,25)-(100,50) solid, with no edge: one SOLID; RR-1000,-1000
fills (50,0)-(75,25): one SOLID. From (6000,2000): EW1000,0,90: (150,50), (175,50)
bulge 0.414214, (150,75). WG-1000,0,-90 (a negative radius starts it at 180
degrees) fills the quarter disc left of (150,50) down to (150,25), its arc
flattened within 0.01 mm: 28 chords (25 mm * (1 - cos(90/56 degrees)) =
0.0098 mm), each band between two of their ends one SOLID from the arc to
the straight edge x = 150. EW1000,0,180: two
pieces: (150,50), (175,50) bulge 0.414214, (150,75) bulge 0.414214,
(125,50). EW500,45,360 is the whole circle: CIRCLE (150,50) r 12.5.
Result: 4 closed POLYLINEs (4+4+3+4 = 15 lines), 1 CIRCLE, 1 + 1 + 28 = 30 SOLIDs.";
IN;PU1000,1000;EA2000,1500;ER-500,-500;PU3000,1000;RA4000,2000;RR-1000,-1000;
PU6000,2000;EW1000,0,90;WG-1000,0,-90;EW1000,0,180;EW500,45,360;
