CO"Arcs in every direction with P1, P2 at the paper's corners (1 unit is
0.025 mm). From (4000,4000) pen down:
AA4000,3000,90: ARC centre (100,75) r 25 from 90 to 180; pen (3000,3000).
AA4000,3000,-180 (clockwise): ARC centre (100,75) r 25 from 0 to 180; pen
(5000,3000). AR0,-1000,90: centre (5000,2000): ARC (125,50) r 25 from 90 to
180; pen (4000,2000). AT5000,1000,6000,2000: the circle through the pen,
(5000,1000) and (6000,2000) has centre (5000,2000), and it turns
counter-clockwise: ARC (125,50) r 25 from 180 to 0 (through 270); pen
(6000,2000). CI500: CIRCLE (150,50) r 12.5. With the pen up AA6000,3000,90
moves to (7000,3000) and draws nothing; CI-500 still draws: CIRCLE (175,75)
r 12.5. AR-1000,0,-450 from (7000,3000), pen down: more than a turn is a
CIRCLE (150,75) r 25, the pen at (6000,2000). AA with a zero sweep draws
nothing and leaves the pen where it is.
Result: 4 ARCs, 3 CIRCLEs, no POLYLINE.";
IN;PU4000,4000;PD;AA4000,3000,90;AA4000,3000,-180;AR0,-1000,90;
AT5000,1000,6000,2000;CI500;PU;AA6000,3000,90;CI-500;
PD;AR-1000,0,-450;AA0,0,0;PU;
