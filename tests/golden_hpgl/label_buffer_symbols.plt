CO"Buffered labels, symbols and slant. SI0.5,1: characters 200 by 400 units,
a cell 300 across.
BL keeps 'AB' and draws nothing; each PB prints it where the pen is, as LB
would: 'AB' at (25,25), and, from where the first one ended, at (40,25). A
second BL replaces it: PB prints 'C' at (25,50). IN empties the buffer: the
last PB prints nothing.
SM* draws a '*' centred on each point of PA, PD and PR (aligned centre and
middle, its corner half a character left and down): at (50,100), (75,100),
(100,100) and (112.5,100), and the pen-down strokes between them are drawn
as ever, each its own POLYLINE, as a symbol comes between them: (75,100) to
(100,100) and (100,100) to (112.5,100). PU; has no point: no symbol. SM;
ends symbol mode: no symbol at (125,100).
SL1 slants the characters by 45 degrees (a TEXT's oblique angle): 'S' at
(25,150); SL; sets them upright again: 'U' at (50,150), no oblique angle.
Result: 9 TEXTs and 2 POLYLINEs on PEN1.";
IN;SP1;SI0.5,1;
BLAB;PA1000,1000;PB;PB;BLC;PA1000,2000;PB;
IN;SP1;SI0.5,1;PA1000,3000;PB;
SM*;PA2000,4000,3000,4000;PD4000,4000;PR500,0;PU;SM;PA5000,4000;
SL1;PA1000,6000;LBS;SL;PA2000,6000;LBU;
