CO"Bezier curves, flattened into POLYLINEs whose chords stray at most
0.01 mm from the curve. From (0,0) pen down, BZ0,4000,4000,4000,4000,0: a
symmetric arch from (0,0) to (100,0) mm, its top at t = 1/2, (50,75) mm;
the vertices run from (0,0) to exactly (100,0), mirror images of each other
about x = 50. BR0,4000,4000,4000,4000,0 from there, relative to the
curve's start: the same arch from (100,0) to (200,0), in the same run, so one
POLYLINE holds both. With the pen up, BZ moves to (8000,0) and draws nothing.
A curve whose points all lie at the pen draws nothing: PD there leaves a
dot, POINT (200,0), as the pen goes up again. In polygon mode the
points of BR0,2000,2000,2000,2000,0 from (8000,0) join the polygon, and EP
draws it closed: the arch from (200,0) to (250,0), its top (225,37.5), back
along the x axis. Halving each curve until its control points lie within
0.01 mm of the chord gives 128 chords an arch here.
Result: 2 POLYLINEs, 257 vertices (the middle one (100,0)) and a closed one
of 129, 256 + 129 = 385 lines; 1 POINT; extents (0,0) to (250,75)."
;IN;PU0,0;PD;BZ0,4000,4000,4000,4000,0;BR0,4000,4000,4000,4000,0;
PU;BZ8000,2000,8000,2000,8000,0;PD;BZ8000,0,8000,0,8000,0;PU;
PM0;PD;BR0,2000,2000,2000,2000,0;PM2;PU;EP;
