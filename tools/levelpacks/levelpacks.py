#!/usr/bin/env python3
"""The main game's shipped levels as code: writes each level's text map
and objects file into content/Levels/ and its solution script into
tests/levels/solutions/. tools/make_content.sh then makes the level images.

    tools/levelpacks/levelpacks.py [repository root]
"""
import os
import sys

W,H=80,120
class Map:
    def __init__(s, comment):
        s.g=[['.']*W for _ in range(H)]; s.comment=comment
    def rect(s,x0,y0,x1,y1,c):  # inclusive
        for y in range(max(0,y0),min(H-1,y1)+1):
            for x in range(max(0,x0),min(W-1,x1)+1):
                s.g[y][x]=c
    def text(s):
        out=''.join('; '+l+'\n' for l in s.comment.strip().split('\n'))
        return out+''.join(''.join(r)+'\n' for r in s.g)
def pt(c): return 4*c+2
class Script:
    def __init__(s, comment):
        s.lines=[l for l in comment.strip().split('\n')]; s.ev=[]
    def stroke(s, frame, cells, finger=1, step=1):
        # cells: list of (col,row) waypoints; moves of <=1 cell per frame
        pts=[]
        for (a,b) in zip(cells, cells[1:]):
            n=max(abs(b[0]-a[0]),abs(b[1]-a[1]))
            for i in range(n):
                pts.append((a[0]+(b[0]-a[0])*i/n, a[1]+(b[1]-a[1])*i/n))
        pts.append(cells[-1])
        f=frame
        s.ev.append((f,'down %d %d %d'%(finger,round(4*pts[0][0]+2),round(4*pts[0][1]+2))))
        for p in pts[1::step]:
            f+=1; s.ev.append((f,'move %d %d %d'%(finger,round(4*p[0]+2),round(4*p[1]+2))))
        f+=1; s.ev.append((f,'up %d %d %d'%(finger,round(4*pts[-1][0]+2),round(4*pts[-1][1]+2))))
        return f
    def tilt(s, frame, x,y,z=0): s.ev.append((frame,'tilt %g %g %g'%(x,y,z)))
    def text(s, outcome, quit_frame):
        out=''.join('# '+l+'\n' for l in s.lines)
        out+='# outcome: %s\npoints 320 480\n'%outcome
        for f,e in sorted(s.ev,key=lambda t:t[0]): out+='%d %s\n'%(f,e)
        out+='%d quit\n'%quit_frame
        return out
def obj(name, cell, props):
    s='  <Object name="%s">\n    <GridLocation value="%d,%d"/>\n    <Properties>\n'%(name,cell[0],cell[1])
    for k,v in props: s+='      <Property name="%s" value="%s"/>\n'%(k,v)
    return s+'    </Properties>\n  </Object>\n'
def objects(*objs): return '<?xml version="1.0"?>\n<Objects>\n'+''.join(objs)+'</Objects>\n'
def goal(cell, out_cell, preset='Tobbel', inlet='goal', out='out'):
    return obj(inlet, cell, [('Type','spout'),('Filename','/Objects/inlet.hs'),('Goal','1'),('GoalPreset',preset),('ConnectedSpout0',out)]) + \
           obj(out, out_cell, [('Type','spout'),('Filename','/Objects/goal_spout.hs')])
def star(name, cell, f='/Objects/star.hs'):
    return obj(name, cell, [('Type','star'),('Filename',f)])
def spout(name, cell, fluid='water', extra=()):
    return obj(name, cell, [('Type','spout'),('Filename','/Objects/spout.hs'),('FluidType',fluid)]+list(extra))
L={}
def level(name, comment, build, objs, strokes, outcome='won, stars 3 of 3', quit=900, howto=None, tilts=()):
    L[name]=(comment, build, objs, strokes, outcome, quit, howto or comment, tilts)

def base(m, pool=(20,59,44,55), fluid='w', walls=True, soil=(56,75)):
    m.rect(0,soil[0],79,soil[1],'#')
    x0,x1,y0,y1=pool
    if walls:
        m.rect(x0-4,y0-6,x0-1,y1,'R'); m.rect(x1+1,y0-6,x1+4,y1,'R')
    m.rect(x0,y0,x1,y1,fluid)
    m.rect(0,110,79,119,'R')

def shelf(m, x0, y0, x1, y1, thick=3, c='R'):
    n=max(1,abs(x1-x0))
    for i in range(n+1):
        x=x0+(x1-x0)*i//n; y=y0+(y1-y0)*i//n
        m.rect(x,y,x,y+thick-1,c)
def funnel(m, top=80, rows=12):
    for i in range(rows):
        m.rect(0,top+i,27+i,top+i,'R'); m.rect(52-i,top+i,79,top+i,'R')

# --- pack one: digging, water, the goal, goal items -------------------------
def b(m): base(m)
level('one_01', """First dig: a pool of water rests on a band of soil. Dig a shaft
through the soil and the water falls past three goal items into the inlet.""", b,
  goal((40,104),(4,4))+star('star1',(40,84))+star('star2',(40,92))+star('star3',(40,98)),
  [(60,[(40,76),(40,57)])], howto="one shaft straight down through the soil under the pool")

def b(m):
    base(m, pool=(36,70,44,55)); m.rect(30,60,52,66,'R')
level('one_02', """Two ways: a rock slab lies under the left half of the pool. A shaft there
stops on the rock; the way down is under the right half.""", b,
  goal((60,107),(4,4))+star('star1',(60,84))+star('star2',(60,92))+star('star3',(60,99)),
  [(60,[(60,76),(60,57)])], howto="one shaft under the right half of the pool, clear of the slab")

def b(m):
    m.rect(0,56,79,75,'#')
    m.rect(4,38,7,55,'R'); m.rect(30,38,33,55,'R'); m.rect(8,44,29,55,'w')
    m.rect(46,38,49,55,'R'); m.rect(72,38,75,55,'R'); m.rect(50,44,71,55,'w')
    # a funnel of rock under the soil leads both streams to the middle
    for i in range(12):
        m.rect(0,80+i,27+i*1,80+i,'R'); m.rect(52-i,80+i,79,80+i,'R')
    m.rect(0,110,79,119,'R')
level('one_03', """Two pools: each pool holds too little water for the goal and its goal
items. Free both; a rock funnel brings the streams together.""", b,
  goal((40,104),(4,4))+star('star1',(18,76+2))+star('star2',(60,78))+star('star3',(40,97)),
  [(60,[(18,76),(18,57)]),(100,[(60,76),(60,57)])], howto="a shaft under each pool")

def b(m):
    base(m, pool=(8,30,40,55)); m.rect(34,60,79,66,'R')
level('one_bonus', """Bonus: the pool sits at the far left over a thick soil band; the goal
items wait right under it.""", b,
  goal((18,107),(76,4))+star('star1',(18,84))+star('star2',(18,92))+star('star3',(18,99)),
  [(60,[(18,76),(18,57)])], howto="a shaft under the pool")

def b(m):
    base(m, pool=(8,34,44,55)); base(m, pool=(46,72,44,55), fluid='m')
level('two_01', """Mud run: water on the left, mud on the right. Mud spoils the goal, so
free the water alone.""", b,
  goal((20,104),(76,4))+star('star1',(20,84))+star('star2',(20,92))+star('star3',(20,98)),
  [(60,[(20,76),(20,57)])], howto="a shaft under the water only")

def b(m):
    base(m); m.rect(0,80,79,95,'#'); m.rect(56,82,72,93,'R'); m.rect(58,84,70,91,'s')
level('two_02', """Steam up: a pocket of steam is sealed in the lower soil. Steam rises, so
a cut into the pocket sends it up and away from the goal.""", b,
  goal((30,104),(4,4))+star('star1',(30,78))+star('star2',(30,98))+star('star3',(64,97)),
  [(60,[(30,76),(30,57)]),(90,[(30,80),(30,96)]),(120,[(64,96),(64,86)])],
  outcome='won, stars 2 of 3', howto="a shaft under the pool, then through the lower soil; a cut into the steam pocket frees it")

def b(m):
    base(m); m.rect(0,80,79,95,'#'); m.rect(52,80,79,95,'R'); m.rect(56,82,75,93,'l')
level('two_03', """Lava lake: lava waits in a rock basin beside the path. Water that meets
lava turns to steam and stone, so keep the shaft clear of the basin.""", b,
  goal((26,104),(4,4))+star('star1',(26,78))+star('star2',(26,98))+star('star3',(40,78)),
  [(60,[(26,76),(26,57)]),(90,[(26,80),(26,96)]),(120,[(40,76),(40,70)])],
  outcome='won, stars 2 of 3', howto="a shaft under the pool and on through the lower soil, away from the lava")

# --- special packs ----------------------------------------------------------
def b(m):
    base(m, pool=(50,72,40,55)); m.rect(0,60,44,66,'R')
level('bonus_01', """Bonus collection: the pool on the right, a rock slab under the left.""", b,
  goal((62,107),(4,4))+star('star1',(62,84))+star('star2',(62,92))+star('star3',(62,99)),
  [(60,[(62,76),(62,57)])], howto="a shaft under the pool")

def b(m):
    base(m, pool=(22,57,30,50), soil=(51,90)); m.rect(0,110,79,119,'R')
level('secret_01', """Secret: a deep pool on a thick band of soil.""", b,
  goal((40,104),(4,4))+star('star1',(22,80))+star('star2',(58,80))+star('star3',(40,98)),
  [(60,[(24,90),(24,52)]),(100,[(56,90),(56,52)])], outcome='won, stars 2 of 3', howto="a shaft at each end of the pool")

def b(m): base(m, fluid='p')
level('vexley_01', """Snack: contaminated water for the second character's goal.""", b,
  goal((40,104),(4,4),preset='Vexley')+star('star1',(40,84),'/Objects/star_poison.hs')+star('star2',(40,92),'/Objects/star_poison.hs')+star('star3',(40,98),'/Objects/star_poison.hs'),
  [(60,[(40,76),(40,57)])], howto="one shaft under the pool")

def b(m):
    base(m, pool=(8,34,44,55), fluid='p'); base(m, pool=(46,72,44,55), fluid='p'); funnel(m)
level('vexley_02', """Feast: two pools of contaminated water.""", b,
  goal((40,104),(4,4),preset='Vexley')+star('star1',(20,78),'/Objects/star_poison.hs')+star('star2',(60,78),'/Objects/star_poison.hs')+star('star3',(40,98),'/Objects/star_poison.hs'),
  [(60,[(20,76),(20,57)]),(90,[(60,76),(60,57)])], howto="a shaft under each pool, both led to the middle")

def b(m):
    base(m, pool=(14,66,46,55)); funnel(m)
level('mystery_01', """Mystery dig: a wide pool and three goal items in a row.""", b,
  goal((40,104),(4,4))+star('star1',(20,77))+star('star2',(40,96))+star('star3',(60,77)),
  [(60,[(20,76),(20,57)]),(90,[(60,76),(60,57)])], howto="shafts at both ends of the pool and a cut between them")

def b(m):
    base(m); m.rect(0,80,79,95,'#'); m.rect(4,82,20,93,'R'); m.rect(6,84,18,91,'l')
level('mystery_02', """Mystery volcano: lava sealed in the lower soil, far from the path.""", b,
  goal((50,104),(4,4))+star('star1',(40,78))+star('star2',(50,98))+star('star3',(60,78)),
  [(60,[(40,76),(40,57)]),(90,[(40,80),(50,96)]),(120,[(60,76),(60,68)])], outcome='won, stars 2 of 3', howto="a shaft under the pool and on, away from the lava")

# --- the loading screen's pseudo-level (never played) -------------------------
def loading_screen(m):
    base(m, pool=(20,59,40,55))

def gen(outdir_levels, outdir_solutions):
    for name,(comment,build,objs,strokes,outcome,quit,howto,tilts) in L.items():
        m=Map(comment); build(m)
        open(os.path.join(outdir_levels,name+'.txt'),'w').write(m.text())
        open(os.path.join(outdir_levels,name+'.xml'),'w').write(objects(objs))
        s=Script(name+": "+howto+".")
        for f,cells in strokes: s.stroke(f,cells)
        for f,x,y in tilts: s.tilt(f,x,y)
        open(os.path.join(outdir_solutions,name+'.txt'),'w').write(s.text(outcome,quit))
    m=Map("The loading screen's scene: a pool on soil, never played.")
    loading_screen(m)
    open(os.path.join(outdir_levels,'loading_screen.txt'),'w').write(m.text())
    open(os.path.join(outdir_levels,'loading_screen.xml'),'w').write(objects())

if __name__ == "__main__":
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
    gen(os.path.join(root, "content", "Levels"), os.path.join(root, "tests", "levels", "solutions"))
