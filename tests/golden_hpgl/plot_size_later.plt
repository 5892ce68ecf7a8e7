CO"A plot size holds from its PS on: what was drawn before it, on the A4
paper of a file that has given no size, is not cut. PD20000,0 from (0,0):
(0,0) (500,0), kept whole though A4 is 297 mm across. PS7000,5000 then
cuts PU0,100 PD8000,100 at x = 7000: (0,2.5) (175,2.5).
Result: 2 POLYLINEs of 1 line each, extents (0,0) to (500,2.5).";
IN;SP1;PU0,0;PD20000,0;PU;PS7000,5000;PU0,100;PD8000,100;PU;
