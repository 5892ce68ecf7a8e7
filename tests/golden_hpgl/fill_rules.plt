CO"FP's rules: a square of (25,25)-(75,75) with a square hole of
(37.5,37.5)-(62.5,62.5), both drawn counter-clockwise. FP (or FP0) fills by
the even-odd rule: the hole is left empty. The sweep's three bands give 4
SOLIDs: (25,25) (75,25) (25,37.5) (75,37.5); (25,37.5) (37.5,37.5)
(25,62.5) (37.5,62.5); (62.5,37.5) (75,37.5) (62.5,62.5) (75,62.5);
(25,62.5) (75,62.5) (25,75) (75,75). The same two squares 100 mm right,
filled by FP1, the non-zero winding rule: the hole winds the same way as
the outer square, its inside is wound twice and filled: the whole square,
the band from 37.5 to 62.5 mm cut at the hole's edges (a SOLID lies between
two neighbouring edges) into (125..137.5), (137.5..162.5) and
(162.5..175), the bands below and above whole: 5 SOLIDs. The third pair, 200 mm right, has its
hole drawn clockwise: wound once and back, the hole stays empty by FP1 as
well: 4 SOLIDs as the first pair's. EP after it draws its two outlines (an
edge and a fill are different drawings), FP1 again draws nothing.
A bow tie (a polygon that crosses itself) (25,100) (75,150) (75,100)
(25,150): by either rule its two triangles, each as 2 SOLIDs, below and
above the crossing at (50,125).
Result: 2 closed POLYLINEs (8 lines), 4 + 5 + 4 + 4 = 17 SOLIDs.";
IN;SP1;PU1000,1000;PM0;PD3000,1000,3000,3000,1000,3000,1000,1000;PM1;
PU1500,1500;PD2500,1500,2500,2500,1500,2500,1500,1500;PM2;FP;
PU5000,1000;PM0;PD7000,1000,7000,3000,5000,3000,5000,1000;PM1;
PU5500,1500;PD6500,1500,6500,2500,5500,2500,5500,1500;PM2;FP1;
PU9000,1000;PM0;PD11000,1000,11000,3000,9000,3000,9000,1000;PM1;
PU9500,1500;PD9500,2500,10500,2500,10500,1500,9500,1500;PM2;FP1;EP;FP1;
PU1000,4000;PM0;PD3000,6000,3000,4000,1000,6000,1000,4000;PM2;FP0;
