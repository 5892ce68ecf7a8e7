CO"Rectangles of no size. EA to the pen's own point, from (1000,1000): the
pen goes down and traces nothing: a dot, POINT (25,25). ER0,0 from there
after a move to (2000,1000): POINT (50,25). RA and RR of no size fill
nothing and draw no edge: RA3000,1000 from (3000,1000) and RR0,0 draw
nothing. EA of no width, from (4000,1000) to (4000,2000): the edge goes to
the far corner and back, a line (100,25) (100,50); ER400,0 from (5000,1000)
likewise: (125,25) (135,25). RR of no height draws nothing. EA2000,2000
from (1000,1000) is a rectangle as before: closed (25,25) (50,25) (50,50)
(25,50).
Result: 2 POINTs, 2 POLYLINEs of 1 line and 1 closed POLYLINE of 4: 6 lines."
IN;SP1;PU1000,1000;EA1000,1000;PU2000,1000;ER0,0;
PU3000,1000;RA3000,1000;RR0,0;
PU4000,1000;EA4000,2000;PU5000,1000;ER400,0;RR400,0;
PU1000,1000;EA2000,2000;
