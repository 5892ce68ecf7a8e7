CO"PS7000,5000 makes the plot 175 by 125 mm: P1 (0,0), P2 (7000,5000), and
its edges the hard-clip limits, outside which nothing is drawn.
SC0,100,0,100,1 (isotropic, centred): 50 units to the user unit, the 2000
units the smaller factor leaves in x split evenly, user (0,0) at (1000,0).
CI20 about user (50,50): CIRCLE (87.5,62.5) r 25. The square of user
(0,0)-(100,100): one POLYLINE (25,0) (150,0) (150,125) (25,125) (25,0).
PU-50,50 PD150,50 runs from (-1500,2500) to (8500,2500) and is cut at the
plot's edges: (0,62.5) (175,62.5).
IR50,50,100,100 takes P1 and P2 in percent of the plot: (3500,2500) and
(7000,5000); SC0,10,0,10 maps user (0,0)-(10,10) onto them: (87.5,62.5)
(175,125).
RO90 turns the frame about the plot, not the A4 paper: its origin is the
plot's lower right corner (7000,0), P1 (0,0) and P2 (5000,7000) in the
turned frame. SC0,100,0,100,1: 50 units to the user unit, 1000 left over
below. User (10,10)-(90,10): frame (500,1500)-(4500,1500), on the paper
x = 7000 - 1500: (137.5,12.5) (137.5,112.5).
SC; IW; (the window back to the plot) and frame (2500,-1000) to
(2500,3000): on the paper (8000,2500) to (4000,2500), cut at the plot's
right edge: (175,62.5) (100,62.5).
RO0 and PS5000,7000 give the same plot, its x axis along the longer side, and
the line from (6900,100) to (7100,100) is cut at x = 7000: (172.5,2.5)
(175,2.5).
PS; gives back the A4 paper of a file that names no size, where A4 is
only a guess: IN and DF cut nothing there, but IW; asks for the hard-clip
limits, A4's, so PU-400,0 PD0,0, wholly left of the paper, draws nothing.
Result: 1 CIRCLE, 6 POLYLINEs of 4 + 1 + 1 + 1 + 1 + 1 = 9 lines, extents
(0,0) to (175,125).";
IN;PS7000,5000;SP1;SC0,100,0,100,1;
PU50,50;CI20;PU0,0;PD100,0,100,100,0,100,0,0;PU-50,50;PD150,50;PU;
IR50,50,100,100;SC0,10,0,10;PU0,0;PD10,10;PU;
RO90;SC0,100,0,100,1;PU10,10;PD90,10;PU;
SC;IW;PU2500,-1000;PD2500,3000;PU;
RO0;PS5000,7000;PU6900,100;PD7100,100;PU;
PS;IW;PU-400,0;PD0,0;PU;
