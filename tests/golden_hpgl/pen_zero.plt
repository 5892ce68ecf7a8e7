CO"Pen 0 in HP-GL/2 (PC, PE, PW and the others are HP-GL/2's): SP0 selects
pen 0, which draws on layer PEN0 with its colour. PC0,0,255,255 makes it
cyan, ACI 4, before it first draws: PEN0 (0,0) (10,0). SP1 and back to pen
0 through PE's pen flag (:, 0 as 191): a pen-up move to (0,1200) (2400 =
37*64+32: _ and 228), a pen-down move of 400,0: PEN0 (0,30) (10,30). SP0
and a triangle in polygon mode from (1000,1000) filled by FP: solid, one SOLID
on PEN0 (25,25) (50,25) (50,50) (50,50), a triangle. SP with no pen puts the pen away: the line at y = 800 is not drawn.
Result: 2 POLYLINEs, 1 + 1 = 2 lines, 1 SOLID, all on PEN0; layers PEN0 (4) and
none for pen 1, which drew nothing."
IN;PC0,0,255,255;SP0;PU0,0;PD400,0;PU;SP1;
PE:¿<=¿_ä_Ë¿;
SP0;PU1000,1000;PM0;PD2000,1000,2000,2000;PM2;FP;
SP;PU0,800;PD400,800;PU;
