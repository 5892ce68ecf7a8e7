CO"Hatching (FT3: parallel lines; FT4: crossed) as the LINEs a plotter
draws, clipped to the shape, in the pen's layer; one line passes through
the anchor corner (AC; the origin by default). FT3,400,0: lines 400 plotter
units (10 mm) apart along x. RA3000,3000 from (1000,1000): the lines y =
1200 ... 2800, 5 LINEs from x = 25 to 75 mm at y = 30, 40, 50, 60, 70 mm.
AC5000,1000, then RA7000,3000 from (5000,1000): the lines through the
anchor, y = 1000 ... 2600 (a line along the lower edge is drawn, along the
upper one not): 5 LINEs x = 125 to 175 mm at y = 25, 35, 45, 55, 65 mm.
AC; FT4,800,90 from (9000,1000), RA11000,3000: lines x = 9600, 10400 (800
apart through the origin, at 90 degrees) and, crossed at 180 degrees, y =
1600, 2400: 4 LINEs. FT3; keeps the spacing and the angle as they were:
RR400,400 from (1000,5000) lies between the lines x = 800 and 1600 and
draws nothing. FT3,0 (the spacing 0: 1 % of the P1-P2 diagonal, 145.4972
plotter units = 3.6374 mm, the angle as it was, 90) and RR400,400 again:
x = 25 to 35 mm holds the lines at 7, 8 and 9 times 3.6374 mm, 25.4620,
29.0994 and 32.7369 mm: 3 LINEs from y = 125 to 135 mm. With SC0,118.8,0,84 (a user unit is 100 plotter
units), FT3,4,45: lines 4 user units = 400 plotter units apart along x, at
45 degrees, so 282.8427 apart: RA from (40,40) to (60,60) user units,
(4000,4000)-(6000,6000) plotter units: the lines y - x = k * 565.6854
(k = -3 to 3), 7 LINEs, the middle one the diagonal (100,100)-(150,150) mm.
Result: 24 LINEs.";
IN;SP1;FT3,400,0;PU1000,1000;RA3000,3000;AC5000,1000;PU5000,1000;RA7000,3000;
AC;FT4,800,90;PU9000,1000;RA11000,3000;FT3;PU1000,5000;RR400,400;FT3,0;RR400,400;
SC0,118.8,0,84;FT3,4,45;PU40,40;RA60,60;
