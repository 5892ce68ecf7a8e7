CO"RF's pattern (FT11,index): drawn as the solid cells of the pattern, each
pixel a dot of a 300 dpi printer (1016/300 = 3.3867 plotter units, 0.0847
mm), the pattern's lower left corner at the anchor (the origin), rows along
x, tiled, and cut to the shape. RF1,2,2,1,0,0,1: the top row ink and
white, the bottom row white and ink: a checker. FT11,1; RR20,10 from
(1000,1000): (25,25)-(25.5,25.25) mm: the cells are cut at the edges
(1000 plotter units are 295.27 cells), each cell with ink one SOLID,
whole or cut. RF1; makes pattern 1 solid again: RR20,10 from (2000,1000)
is one SOLID. RF2,2,1,0,0 (no ink) and FT11,2: a fill of nothing.
Result: the checker's SOLIDs and one more.";
IN;SP1;RF1,2,2,1,0,0,1;FT11,1;PU1000,1000;RR20,10;RF1;PU2000,1000;RR20,10;
RF2,2,1,0,0;FT11,2;PU3000,1000;RR20,10;
