CO"Label sizes, directions, spacing and control bytes.
Default SR0.75,1.5: cell 0.75% of 11880 = 89.1 units wide, 1.5% of 8400 =
126 high: TEXT height 3.15 mm, width factor 1.5 x 89.1 / 126 = 1.06071;
'A' at (25,25). SI0.5,1 (200 x 400 units, advance 300, line 800): LB AB,
CR LF, C, BS, D: 'AB' at (50,25); the CR goes back to the label's start
(2000,1000), the LF 800 down: 'C' at (50,5); BS goes back one cell, so 'D'
is at (50,5) too. DI0,1 writes upwards: 'F' at (100,25), rotation 90.
DR1,1 is the direction 118.8 across, 84 up: rotation atan(84/118.8) =
35.2630. DI; back to 0. ES1: each character 2 cells (600 units) apart, so
each is a TEXT of its own, as wide as one character: 'G' at (150,25), 'H'
at (165,25), then 'I' at (180,25); the pen ends at (7800,1000).
ES; then CP2,1 moves 2 cells right and a line up: 'J' at (210,45).
DT#,1: # ends the label and is not drawn: 'L' at (25,150). DT*,0: * ends
and is drawn: 'M*' at (25,175). DT; makes ETX the terminator again: 'N' at
(25,200) in SR2,3 size: 2% of 11880 = 237.6 units wide, 3% of 8400 = 252
high: height 6.3, width factor 1.41429.
Result: 13 TEXTs on PEN1.";
IN;PA1000,1000;LBASI0.5,1;PA2000,1000;LBAB
CD
PA4000,1000;DI0,1;LBFPA5000,1000;DR1,1;LBRDI;
PA6000,1000;ES1;LBGHLBIES;CP2,1;LBJ
PA1000,6000;DT#,1;LBL#DT*,0;PA1000,7000;LBM*DT;SR2,3;PA1000,8000;LBN
