CO"XT draws a tick up and down along y across the pen's place, YT one
right and left along x, whether the pen is up or down; the pen stays, and
the tick is a POLYLINE of its own. TL gives their lengths in percent of
P2 - P1 (y for XT, x for YT): 0.5 and 0.5 by default, on A4 42 units up
and down for XT, 59.4 right and left for YT.
At (4000,4000), pen up: XT (100,101.05) (100,98.95); YT (101.485,100)
(98.515,100). TL2,1: PD to (6000,4000) draws (100,100) (150,100); XT there
168 up and 84 down: (150,104.2) (150,97.9); PD on to (8000,4000) is a new
POLYLINE (150,100) (200,100); YT 237.6 right, 118.8 left: (205.94,100)
(197.03,100). TL5 (one number: nothing on the negative side), XT at
(2000,2000): (50,60.5) (50,50).
IP0,0,4000,2000 and TL10,10: YT at (1000,1000) 400 each way: (35,25)
(15,25); XT 200 each way: (25,30) (25,20). PD1000,0 from the pen's place,
which the ticks left alone: (25,25) (25,0).
Result: 10 POLYLINEs of 1 line each.";
IN;SP1;PU4000,4000;XT;YT;TL2,1;PD6000,4000;XT;PD8000,4000;YT;PU;
TL5;PU2000,2000;XT;TL;IP0,0,4000,2000;TL10,10;PU1000,1000;YT;XT;PD1000,0;PU;
