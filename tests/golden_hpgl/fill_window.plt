CO"Fills inside the window: IW1500,1500,2500,2500 clips what follows. A
solid RA3000,3000 from (1000,1000) keeps the window's square, one SOLID
(37.5,37.5) (62.5,37.5) (37.5,62.5) (62.5,62.5). FT3,400,0 and the same
RA: the lines y = 1600, 2000, 2400 cut to x = 1500 to 2500: 3 LINEs from
37.5 to 62.5 mm at y = 40, 50, 60 mm. A wedge across the window's corner:
IW; then IW0,0,2600,600, WG1000,0,90 from (2000,0) in solid fill: the part
of the quarter disc (radius 25 mm) left of x = 65 mm and below y = 15 mm.
Below 15 mm the arc lies right of 70 mm, so the edge x = 50 mm and the
window's edges bound it all: one SOLID (50,0) (65,0) (50,15) (65,15).
Result: 2 SOLIDs, 3 LINEs.";
IN;SP1;IW1500,1500,2500,2500;PU1000,1000;RA3000,3000;FT3,400,0;RA3000,3000;
IW;IW0,0,2600,600;FT1;PU2000,0;WG1000,0,90;
