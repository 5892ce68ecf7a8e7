CO"Polygon mode: PM0 starts the buffer at the pen (1000,1000); the square
closes on its first point, which is not repeated. PM1 closes it; PU3000,1000
starts the triangle. After the next PM1, PU5000,1500 leaves a lone point
(no outline), and CI500 inside PM is a sub-polygon of its own: four arcs of
90 degrees, bulge tan(22.5) = 0.414214, from (5500,1500); the pen stays at
the centre. PM2 ends the mode. EP draws each sub-polygon as a closed
POLYLINE: (25,25) (50,25) (50,50) (25,50); (75,25) (100,25) (87.5,50);
(137.5,37.5) (125,50) (112.5,37.5) (125,25), each bulge 0.414214. FP fills
the same buffer, solid, by the even-odd rule, with no edge: the square one
SOLID, the triangle one (its top corner twice), the circle flattened within
0.01 mm (20 chords a quarter: 12.5 mm * (1 - cos 2.25 degrees) = 0.0096
mm) as one SOLID between each two of its ends' 41 heights. A second FP with
nothing changed draws nothing.
Result: 3 closed POLYLINEs, 4 + 3 + 4 = 11 lines, 1 + 1 + 40 = 42 SOLIDs.";
IN;PU1000,1000;PM0;PD2000,1000,2000,2000,1000,2000,1000,1000;PM1;
PU3000,1000;PD4000,1000,3500,2000;PM1;PU5000,1500;CI500;PM2;EP;FP;FP;
