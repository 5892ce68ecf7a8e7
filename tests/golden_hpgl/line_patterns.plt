CO"UL defines line type 1 to 8 from lengths in proportion to their sum,
dash first; LT draws with it, in an LTYPE named UL<type>_<length in
thousandths of a mm>_<its place in the table>, as two may share both.
UL1,4,1,2,1 (sum 8: 50 12.5 25 12.5 %), LT1,10,1: the line (0,0) (100,0) in
UL1_10000_1, elements 5 -1.25 2.5 -1.25.
An adaptive type (LT-n) fits each line with whole patterns and one more
first dash, so that it starts and ends with a dash; each dash is a solid
POLYLINE of its own. LT-1,20,1 (UL1's pattern) on a 90 mm line: 90/20 - 0.5
= 4 patterns, 90/4.5 = 20 mm each: dashes 0-10, 12.5-17.5, 20-30,
32.5-37.5, ..., 72.5-77.5 and the last 80-90, at y 10: 9 POLYLINEs.
LT-2,20,1 (50 50 %) on 10 mm: fewer than one pattern is one: 10/1.5 =
6.6667 mm, dashes 0-3.3333 and 6.6667-10 at y 20.
An arc is one line that DXF draws with its own pattern: AA6000,1000,90 from
(6000,2000): ARC (150,25) r 25 from 90 to 180 in LTA2_20000 (10 -10).
EA from (0,2000) to (1600,3200): each edge a line of its own, 40 mm
(2 patterns of 16 mm: 0-8, 16-24, 32-40) or 30 mm (1 of 20: 0-10, 20-30):
(0,50)-(8,50), (16,50)-(24,50), (32,50)-(40,50), (40,50)-(40,60),
(40,70)-(40,80), (40,80)-(32,80), (24,80)-(16,80), (8,80)-(0,80),
(0,80)-(0,70), (0,60)-(0,50).
UL2,3,1 and LT2,10,1: (0,100) (100,100) in UL2_10000_3 (7.5 -2.5). UL2,1,3
changes the type in effect: (0,110) (100,110) in UL2_10000_4 (2.5 -7.5).
UL0,1,1 (no type 0), UL3,-1,2 (a negative length), UL2,0,0 (a sum of 0)
and UL9,1,1 are ignored: (0,120) (100,120) in UL2_10000_4 again. UL2; gives
type 2 its fixed pattern back: (0,130) (100,130) in LT2_10000 (5 -5).
LA (line ends and joins) changes nothing and is no unknown command.
Result: 26 POLYLINEs of one line each, 1 ARC; the LTYPE table holds
CONTINUOUS, UL1_10000_1, LTA2_20000, UL2_10000_3, UL2_10000_4, LT2_10000.";
IN;SP1;UL1,4,1,2,1;LT1,10,1;PU0,0;PD4000,0;PU;
LT-1,20,1;PU0,400;PD3600,400;PU;
LT-2,20,1;PU0,800;PD400,800;PU;
PU6000,2000;PD;AA6000,1000,90;PU;
PU0,2000;EA1600,3200;
UL2,3,1;LT2,10,1;PU0,4000;PD4000,4000;PU;
UL2,1,3;PU0,4400;PD4000,4400;PU;
UL0,1,1;UL3,-1,2;UL2,0,0;UL9,1,1;PU0,4800;PD4000,4800;PU;
UL2;PU0,5200;PD4000,5200;PU;LA1,4,2,4;LA;
