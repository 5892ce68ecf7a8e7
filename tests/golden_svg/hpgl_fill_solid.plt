CO"Solid fills (FT1, the default, and FT2): a plotter fills the inside and
draws no edge. RA2000,1500 from (1000,1000): one SOLID (25,25) (50,25)
(25,37.5) (50,37.5), the third and fourth corners across from the first
two. FT2; RR-1000,-500 from (3000,1000): one SOLID (50,12.5) (75,12.5)
(50,25) (75,25). ER1000,500 from (3000,1000) is that rectangle's edge
alone: a closed POLYLINE (75,25) (100,25) (100,37.5) (75,37.5). From
(5000,1000): WG200,0,90 fills the quarter disc of radius 5 mm about
(125,25): its arc flattened within 0.01 mm (13 chords of 90/13 degrees:
5 mm * (1 - cos(90/26 degrees)) = 0.0091 mm), the straight edges x = 125
and y = 25; the sweep's bands between the chords' ends make 13 SOLIDs, each
from x = 125 to the chord, the last a triangle (its two top corners the
point (125,30)). EW200,0,90 draws the wedge's edge: (125,25), (130,25)
bulge 0.414214, (125,30). WG100,0,360 from (7000,1000) is a whole disc of
radius 2.5 mm about (175,25): 9 chords a quarter (2.5 mm * (1 - cos 5
degrees) = 0.0095 mm), the halves' ends at the same 19 heights, so 18
bands, each a SOLID from the left half to the right one, the lowest and
the highest triangles on (175,22.5) and (175,27.5).
Result: 2 closed POLYLINEs (4 + 3 = 7 lines), 2 + 13 + 18 = 33 SOLIDs.";
IN;SP1;PU1000,1000;RA2000,1500;FT2;PU3000,1000;RR-1000,-500;ER1000,500;
PU5000,1000;WG200,0,90;EW200,0,90;PU7000,1000;WG100,0,360;
