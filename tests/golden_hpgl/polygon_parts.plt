CO"Sub-polygons after PM1: the point after PM1 starts the next sub-polygon,
and the pen moves to it up, whatever its state, so the move is no edge: a
plate with two slots, all drawn with the pen down. PM0 at (2000,2000)
starts the plate; PM1 closes it; PD2400,2400 starts the first slot, not an
edge from the plate's last point; the second slot, from (3200,2400), is
left open and PM1 closes it. EP draws each as a closed POLYLINE: (50,50)
(100,50) (100,100) (50,100); (60,60) (70,60) (70,90) (60,90); (80,60)
(90,60) (90,90) (80,90). After PM2 the pen is where the last point put it.
Result: 3 closed POLYLINEs, 4 + 4 + 4 = 12 lines."
IN;SP1;PA2000,2000;PM0;PD4000,2000,4000,4000,2000,4000,2000,2000;PM1;
PD2400,2400,2800,2400,2800,3600,2400,3600,2400,2400;PM1;
PD3200,2400,3600,2400,3600,3600,3200,3600;PM1;PM2;EP;PU;
