CO"Pen 0 in HP-GL: a plain file with no sign of HP-GL/2 yet, where SP0
puts the pen away as an HP-GL plotter does: the line at y = 0 is not drawn,
nor with SP; the one at y = 400. SP1 draws PEN1 (0,20) (10,20). PW is
HP-GL/2's: from it on the plot is HP-GL/2, and SP0 selects pen 0, white
(ACI 7, PC gave it no colour), 0.35 mm wide: PEN0 (0,30) (10,30).
Result: 2 POLYLINEs of 1 line; layers PEN0 (7) and PEN1 (7)."
IN;SP0;PU0,0;PD400,0;PU;SP;PU0,400;PD400,400;PU;
SP1;PU0,800;PD400,800;PU;
PW0.35;SP0;PU0,1200;PD400,1200;PU;
