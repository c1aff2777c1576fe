-- Collectibles, one in each level that holds one (found by BaseName). Type
-- is the gallery's tab (0 agents, 1 marboinators), three to a row in table
-- order. LevelFile names the bonus level that a complete row of the gallery
-- opens; one item of the row carries it. The pictures are made by
-- tools/make_zorrit_panels.py.
INSERT INTO CollectibleInfo (ID, Type, IconTexture, FullTexture, BaseName, LevelFile) VALUES
    (1, 0, 'col_icon_shell.png',  'col_full_shell.png',  'COL_SHELL',  '/Zorrit/Levels/zb_rising'),
    (2, 0, 'col_icon_pearl.png',  'col_full_pearl.png',  'COL_PEARL',  ''),
    (3, 0, 'col_icon_gear.png',   'col_full_gear.png',   'COL_GEAR',   ''),
    (4, 1, 'col_icon_ticket.png', 'col_full_ticket.png', 'COL_TICKET', '/Zorrit/Levels/zb_slant'),
    (5, 1, 'col_icon_valve.png',  'col_full_valve.png',  'COL_VALVE',  ''),
    (6, 1, 'col_icon_gauge.png',  'col_full_gauge.png',  'COL_GAUGE',  '');
