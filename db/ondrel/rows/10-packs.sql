-- Level packs.
--
-- Pack IDs: storyline 0 (first character) 1-99, storyline 1 (second
-- character) 101-199, storyline 2 (lost levels) 201-299, storyline 3
-- (mystery) 301-399; negative IDs are bonus packs, which are left out of the
-- pack numbering. PackType: 0 ordinary (opened by stars), 1 never counted,
-- 2 a dated tile, opened once its StartDate has passed, 3 opened by stars
-- like 0. Secret packs are named LP_SECRET, LP_SECRET_VEXLEY and
-- LP_SECRET_MYSTERY; the title menu's lead character starts LP_ZQJ_AMORINE.
--
-- The levels of each pack are in 11-levels.sql (keep names free of quotes).
INSERT INTO LevelPackInfo (ID, PackName, Unlocked, StarsRequired, TileTexture, LightingColor, CurtainTexture,
                           LockColor, PackType, Hidden, PackIcon, StartDate, Storyline, FB_AlbumName,
                           DisplayPackName) VALUES
    (1,   'LP_ONE',         1, 0,  'pack_tile_one', '255 240 220', 'curtain_red',  '200 60 60', 0, 0,
     'pack_icon_one', NULL, 0, 'Pack One', 'PACK_ONE_NAME'),
    (2,   'LP_TWO',         0, 20, 'pack_tile_two', '220 240 255', 'curtain_blue', '60 60 200', 0, 0,
     'pack_icon_two', NULL, 0, 'Pack Two', 'PACK_TWO_NAME'),
    (3,   'LP_THREE',       0, 45, 'pack_tile_three', '230 255 230', 'curtain_green', '60 160 60', 0, 0,
     'pack_icon_three', NULL, 0, 'Pack Three', 'PACK_THREE_NAME'),
    (10,  'LP_WINTER',      0, 0,  'pack_tile_winter', '220 235 255', 'curtain_blue', '120 160 220', 2, 0,
     'pack_icon_winter', '2026-12-01 00:00:00', 0, 'Winter', 'PACK_WINTER_NAME'),
    (40,  'LP_ZQJ_AMORINE', 1, 0,  'pack_tile_one', '255 230 240', 'curtain_red',  '220 80 140', 0, 1,
     'pack_icon_seasonal', NULL, 0, 'Seasonal', 'PACK_SEASONAL_NAME'),
    (-1,  'LP_BONUS',       0, 0,  'pack_tile_one', '255 255 255', 'curtain_red',  '200 200 60', 0, 0,
     'pack_icon_bonus', NULL, 0, 'Bonus', 'PACK_BONUS_NAME'),
    (-10, 'LP_SECRET',      0, 0,  'pack_tile_one', '255 255 255', 'curtain_red',  '60 60 60', 1, 0,
     'pack_icon_secret', NULL, 0, 'Secret', 'PACK_SECRET_NAME'),
    (101, 'LP_VEXLEY_ONE',  1, 0,  'pack_tile_vexley', '240 255 220', 'curtain_green', '60 200 60', 0, 0,
     'pack_icon_vexley', NULL, 1, 'Vexley One', 'PACK_VEXLEY_ONE_NAME'),
    -- The two storylines' link tiles (type 1, no levels of their own): the
    -- first character's row ends on the tile that leads to the second
    -- character's packs (the fifth tile, where the bottom buttons slide
    -- away), and the second character's row on the way back.
    (20,  'vexleypack01_NAME', 1, 0, 'pack_tile_vexley', '240 255 220', 'curtain_green', '60 200 60', 1, 0,
     'pack_icon_vexley_story', NULL, 0, '', 'VEXLEY_STORY_TILE'),
    (190, 'LP_TOBBEL',      1, 0,  'pack_tile_one', '255 240 220', 'curtain_red',  '200 60 60', 1, 0,
     'pack_icon_tobbel_story', NULL, 1, '', 'TOBBEL_STORY_TILE'),
    (-101, 'LP_BONUS_VEXLEY', 0, 0, 'pack_tile_vexley', '255 255 255', 'curtain_green', '60 200 60', 0, 0,
     'pack_icon_bonus', NULL, 1, '', 'PACK_BONUS_VEXLEY_NAME'),
    (301, 'LP_MYSTERY',     1, 0,  'pack_tile_mystery', '200 200 255', 'curtain_purple', '120 60 200', 0, 0,
     'pack_icon_mystery', NULL, 3, 'Mystery', 'PACK_MYSTERY_NAME');
