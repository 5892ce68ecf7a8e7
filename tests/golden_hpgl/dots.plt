CO"Dots: the pen put down where it is leaves a dot, a POINT on its pen's
layer, unless a stroke goes on from the point before the pen goes up.
PD with no coordinates at (1000,1000), then PU: a dot at (25,25). A pen-down
move to where the pen is, PD2000,1000 from (2000,1000): a dot at (50,25);
more moves to the same point add nothing: one dot at (75,25). PD then a
line from (4000,1000) to (5000,1000): the line's start covers the dot, no
dot. A run that moves and ends where it started, the triangle from
(1000,2000) and back, is a run of 3 lines and no dot. PD at (6000,1000) then SP2: the
pen change lifts pen 1, a dot at (150,25) on PEN1. In PE, the pen-up move
to (400,400) then a pen-down move of (0,0): a dot of pen 2 at (10,10). With
IW0,0,4000,4000 a dot at (5000,1000) lies outside the window and is not
drawn, one at (3000,3000) is: (75,75) on PEN2. A pen left down at the end
of the plot, at (8000,3000), leaves its dot: (200,75).
Result: 2 POLYLINEs, 1 + 3 = 4 lines, and 7
POINTs: (25,25) (50,25) (75,25) (150,25) on PEN1; (10,10) (75,75)
(200,75) on PEN2."
IN;SP1;PU1000,1000;PD;PU;PU2000,1000;PD2000,1000;PU;
PA3000,1000;PD;PA3000,1000,3000,1000;PU;
PU4000,1000;PD;PA5000,1000;PU;
PU1000,2000;PD2000,2000,2000,3000,1000,2000;PU;
PU6000,1000;PD;SP2;PU;
PE<=_Ë_Ë¿¿;
IW0,0,4000,4000;PU5000,1000;PD;PU;PU3000,3000;PD;PU;IW;
PU8000,3000;PD;
