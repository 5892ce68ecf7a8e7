CO"Line types: each pattern used is an LTYPE named LT<type>_<length in
thousandths of a mm> (LTA for an adaptive, negative type), and a POLYLINE
drawn in it names it and has flag 128 (the pattern runs on).
LT2,5,1: type 2, 5 mm (mode 1): LT2_5000, elements 2.5 -2.5. LT; is solid
and keeps LT2 aside; LT99 brings it back. LT-3,4,0: 4% of the diagonal of
P1-P2 (14549.72 units), 14.549722 mm, adaptive: the 100 mm line takes
round(100/14.549722) = 7 whole patterns of 14.285714 mm, shifted by half
the first dash (5 mm): 8 solid dashes, 0-5, 9.285714-19.285714, ...,
80.714286-90.714286 and 95-100. LT6 keeps the length: LT6_14550, six elements 50 10 10 10 10 10 %. LT0: a
dot and a gap: LT0_14550, elements 0 and -14.549722. LT9 (no such type)
and LT2,0 (no length) are ignored: the last line is LT0 too.
Result: 14 POLYLINEs of 1 line, in LT2_5000, solid, LT2_5000, 8 solid,
LT6_14550, LT0_14550, LT0_14550; the LTYPE table holds CONTINUOUS and those
three.";
IN;LT2,5,1;PU0,0;PD4000,0;LT;PU0,400;PD4000,400;LT99;PU0,800;PD4000,800;
LT-3,4,0;PU0,1200;PD4000,1200;LT6;PU0,1600;PD4000,1600;LT0;PU0,2000;PD4000,2000;
LT9;LT2,0;PU0,2400;PD4000,2400;PU;
