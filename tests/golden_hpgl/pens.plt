CO"Pens: each pen that draws has a layer PEN<n> with the pen's colour when
it first drew (ACI): pen 2 red (1), pen 3 green (3). PW0.5 gives every pen
0.5 mm: the POLYLINEs say 40 and 41 0.5. WU1 (widths relative to the
diagonal) resets the widths; PW1,4 gives pen 4 alone 1% of 14549.72 units =
3.637430 mm. PC5,255,128,0 makes pen 5 orange: ACI 30 (255,127,0). CR0,100,
0,100,0,100 and PC6,100,0,0 make pen 6 red: 1. PC; gives back the
defaults: pen 7 is cyan (4). PW, WU, PC and CR are HP-GL/2's, so SP0
selects pen 0, white (7), with no width since WU1.
Result: 7 POLYLINEs of 1 line on PEN2 (no width), PEN3 (0.5), PEN4 (3.63743),
PEN5, PEN6, PEN7, PEN0 (no width); layers PEN0, PEN2..PEN7 coloured 7, 1 3 2
30 1 4.";
IN;SP2;PU0,0;PD400,0;PW0.5;SP3;PU0,400;PD400,400;
WU1;PW1,4;SP4;PU0,800;PD400,800;
PC5,255,128,0;SP5;PU0,1200;PD400,1200;
CR0,100,0,100,0,100;PC6,100,0,0;SP6;PU0,1600;PD400,1600;
PC;SP7;PU0,2000;PD400,2000;SP0;PU0,2400;PD400,2400;PU;
