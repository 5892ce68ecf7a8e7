CO"Mirrored labels. A negative width mirrors a label right to left, a
negative height top to bottom: the characters, the steps from one to the
next and the line feeds all turn over, and the TEXT says so by its
generation flags (71: 2 backward, 4 upside down), its rotation still DI's.
Characters 200 by 400 units, a cell 300 across, lines 800.
SI-0.5,1 at (4000,1000): 'AB' starts at (100,25) and runs to the left
(backward, 71 = 2); the pen goes on left, two cells, to (3400,1000), as
LO1 lets labels run on: PD;PR0,400 draws from (85,25) to (85,35).
SI0.5,-1 at (4000,3000): 'AB' at (100,75) hangs below its baseline (upside
down, 71 = 4); the CR and the LF, turned over, go a line up: 'C' at
(100,95).
SI-0.5,-1 and LO5 at (8000,1000): both flags (71 = 6), aligned centre and
middle at (200,25); the label's box, 600 by 400 units, mirrored about the
point both ways, has its first corner at (8300,1200): (207.5,30).
Result: 4 TEXTs and 1 POLYLINE on PEN1.";
IN;SP1;SI-0.5,1;PA4000,1000;LBAB;PD;PR0,400;PU;
SI0.5,-1;PA4000,3000;LBAB
C;
SI-0.5,-1;LO5;PA8000,1000;LBAB;
