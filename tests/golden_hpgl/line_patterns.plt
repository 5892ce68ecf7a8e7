CO"UL defines line type 1 to 8 from lengths in proportion to their sum,
dash first; LT draws with it, in an LTYPE named UL<type>_<length in
thousandths of a mm>_<its place in the table>, as two may share both.
UL1,4,1,2,1 (sum 8: 50 12.5 25 12.5 %), LT1,10,1: the line (0,0) (100,0) in
UL1_10000_1, elements 5 -1.25 2.5 -1.25.
An adaptive type (LT-n) fits each line with whole patterns,
round(length / pattern) of them and at least one, shifted by half the
first dash, so that the line starts and ends with half of it; each dash is
a solid POLYLINE of its own. LT-1,20,1 (UL1's pattern) on a 100 mm line: 5
patterns of 20 mm, half the first dash 5 mm: dashes 0-5, 7.5-12.5, 15-25,
27.5-32.5, 35-45, 47.5-52.5, 55-65, 67.5-72.5, 75-85, 87.5-92.5, 95-100 at
y 10: 11 POLYLINEs. LT-2,20,1 (50 50 %) on 12 mm: fewer than one pattern
is one of 12 mm: dashes 0-3 and 9-12 at y 20.
An arc is a line too, as long as its curve: AA6000,1000,90 from
(6000,2000), r 25 mm, 39.27 mm: 2 patterns of 45 degrees, half the first
dash 11.25: ARCs about (150,25) r 25 from 90 to 101.25, 123.75 to 146.25
and 168.75 to 180. CI400 about (2000,6000), r 10 mm, 62.83 mm around: 3
patterns of 120 degrees: ARCs about (50,150) from 0 to 30, 90 to 150, 210
to 270 and 330 to 360 (0).
EA from (0,2000) to (1600,3120): each edge a line of its own, 40 mm (2
patterns of 20 mm: 0-5, 15-25, 35-40) or 28 mm (1 of 28: 0-7, 21-28):
(0,50)-(5,50), (15,50)-(25,50), (35,50)-(40,50), (40,50)-(40,57),
(40,71)-(40,78), (40,78)-(35,78), (25,78)-(15,78), (5,78)-(0,78),
(0,78)-(0,71), (0,57)-(0,50).
UL2,3,1 and LT2,10,1: (0,100) (100,100) in UL2_10000_2 (7.5 -2.5). UL2,1,3
changes the type in effect: (0,110) (100,110) in UL2_10000_3 (2.5 -7.5).
UL0,1,1 (no type 0), UL3,-1,2 (a negative length), UL2,0,0 (a sum of 0)
and UL9,1,1 are ignored: (0,120) (100,120) in UL2_10000_3 again. UL2; gives
type 2 its fixed pattern back: (0,130) (100,130) in LT2_10000 (5 -5).
LA (line ends and joins) changes nothing and is no unknown command.
Result: 28 POLYLINEs of one line each, 7 ARCs; the LTYPE table holds
CONTINUOUS, UL1_10000_1, UL2_10000_2, UL2_10000_3, LT2_10000.";
IN;SP1;UL1,4,1,2,1;LT1,10,1;PU0,0;PD4000,0;PU;
LT-1,20,1;PU0,400;PD4000,400;PU;
LT-2,20,1;PU0,800;PD480,800;PU;
PU6000,2000;PD;AA6000,1000,90;PU;PU2000,6000;CI400;
PU0,2000;EA1600,3120;
UL2,3,1;LT2,10,1;PU0,4000;PD4000,4000;PU;
UL2,1,3;PU0,4400;PD4000,4400;PU;
UL0,1,1;UL3,-1,2;UL2,0,0;UL9,1,1;PU0,4800;PD4000,4800;PU;
UL2;PU0,5200;PD4000,5200;PU;LA1,4,2,4;LA;
