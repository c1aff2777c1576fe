-- Level packs.
--
-- Pack IDs: storyline 0 (first character) 1-99, storyline 1 (second
-- character) 101-199, storyline 2 (lost levels) 201-299, storyline 3
-- (mystery) 301-399; negative IDs are bonus packs, which are left out of the
-- pack numbering. PackType: 0 ordinary (opened by stars), 1 never counted,
-- 3 opened by stars like 0. Secret packs are named LP_SECRET,
-- LP_SECRET_VEXLEY and LP_SECRET_MYSTERY.
--
-- Placeholder set: extend it as levels are made (keep names free of quotes).
INSERT INTO LevelPackInfo (ID, PackName, Unlocked, StarsRequired, TileTexture, LightingColor, CurtainTexture,
                           LockColor, PackType, PackIcon, Storyline, FB_AlbumName, DisplayPackName) VALUES
    (1,   'LP_ONE',        1, 0, 'pack_tile_one', '255 240 220', 'curtain_red',  '200 60 60', 0, 'pack_icon_one', 0,
     'Pack One', 'PACK_ONE_NAME'),
    (2,   'LP_TWO',        0, 6, 'pack_tile_two', '220 240 255', 'curtain_blue', '60 60 200', 0, 'pack_icon_two', 0,
     'Pack Two', 'PACK_TWO_NAME'),
    (-1,  'LP_BONUS',      0, 0, 'pack_tile_one', '255 255 255', 'curtain_red',  '200 200 60', 0, 'pack_icon_bonus', 0,
     'Bonus', 'PACK_BONUS_NAME'),
    (-10, 'LP_SECRET',     0, 0, 'pack_tile_one', '255 255 255', 'curtain_red',  '60 60 60', 1, 'pack_icon_secret', 0,
     'Secret', 'PACK_SECRET_NAME'),
    (101, 'LP_VEXLEY_ONE', 1, 0, 'pack_tile_vexley', '240 255 220', 'curtain_green', '60 200 60', 0,
     'pack_icon_vexley', 1, 'Vexley One', 'PACK_VEXLEY_ONE_NAME'),
    (301, 'LP_MYSTERY',    1, 0, 'pack_tile_mystery', '200 200 255', 'curtain_purple', '120 60 200', 0,
     'pack_icon_mystery', 3, 'Mystery', 'PACK_MYSTERY_NAME');
