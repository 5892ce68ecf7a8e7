CO"Pages lie side by side, 10 mm apart: each page is shifted by the width
of all pages' drawings together and the gap. An empty PG (at the start, or
twice in a row) makes no page. Page 1: (0,0) (10,0). Page 2: PD400,400:
(0,0) to (10,10) on the page; the pages' drawings together are 10 mm wide,
so page 2 starts 20 mm right: (20,0) (30,10). The last PG leaves no third
page. Extents (0,0) to (30,10).
Result: 2 POLYLINEs, 2 lines, Pages 2.";
PG;IN;PU0,0;PD400,0;PG;PG;PU0,0;PD400,400;PU;PG;
