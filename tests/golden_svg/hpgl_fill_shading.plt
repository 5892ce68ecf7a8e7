CO"Shading (FT10,percent): solid, in the pen's colour mixed with white,
the percent of the pen's and the rest white, as the nearest ACI colour
in group 62 of each SOLID, on the pen's layer. Each RR400,400 is one SOLID
of 10 mm square. Pen 1 (black) at 50: grey (0.5, 0.5, 0.5), ACI 8 (128,
128, 128). Pen 2 (red) at 25: (1, 0.75, 0.75), nearest ACI 9 (192, 192,
192). Pen 3 (green) at 100: (0, 1, 0), ACI 3. Pen 1 at 0: white, which
the paper shows: 255 (not 7, which readers show black on white). PC1 to
blue (0,0,255), then pen 1 at 50: (0.5, 0.5, 1), ACI 171 (127, 127, 255);
the layer PEN1 keeps its first colour. FT10 with a level above 100 is
100: pen 3 again, ACI 3.
Result: 6 SOLIDs.";
IN;SP1;FT10,50;PU1000,1000;RR400,400;SP2;FT10,25;PU2000,1000;RR400,400;
SP3;FT10,100;PU3000,1000;RR400,400;SP1;FT10,0;PU4000,1000;RR400,400;
PC1,0,0,255;FT10,50;PU5000,1000;RR400,400;SP3;FT10,150;PU6000,1000;RR400,400;
