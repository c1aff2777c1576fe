-- Levels, each in one pack. Filename is the level's content path without its
-- extension (the play screen adds ".png").
--
-- Level IDs come in a block of 100 per pack and order the pack's levels:
-- LP_ONE 100-199, LP_TWO 200-299, LP_BONUS 900-999, LP_SECRET 1000-1099,
-- LP_VEXLEY_ONE 10100-10199, LP_MYSTERY 30100-30199. Type: 1 closed while
-- Available is 0, 2 not opened by finishing the level before it. Mystery
-- levels reuse the names of other storylines' levels.
--
-- Every row's file is a level of content/Levels/ (made by tools/levelpacks,
-- with the same name), and every level but the loading screen's has a
-- solution in tests/levels/solutions/ that the "levels" tests replay. Add a
-- level in all three places (keep names free of quotes).
INSERT INTO LevelInfo (ID, Name, Filename, PackName, Unlocked, ParTime, IsBonus, Type, Available) VALUES
    (100,   'LN_FIRST_DIG',  '/Levels/one_01',     'LP_ONE',        1, 30, 0, 0, 1),
    (101,   'LN_TWO_WAYS',   '/Levels/one_02',     'LP_ONE',        0, 40, 0, 0, 1),
    (102,   'LN_VOLCANO',    '/Levels/one_03',     'LP_ONE',        0, 45, 0, 0, 1),
    (103,   'LN_ONE_BONUS',  '/Levels/one_bonus',  'LP_ONE',        0, 30, 1, 0, 1),
    (200,   'LN_MUD_RUN',    '/Levels/two_01',     'LP_TWO',        0, 50, 0, 0, 1),
    (201,   'LN_STEAM_UP',   '/Levels/two_02',     'LP_TWO',        0, 50, 0, 0, 1),
    (202,   'LN_LAVA_LAKE',  '/Levels/two_03',     'LP_TWO',        0, 60, 0, 0, 1),
    (900,   'LN_BONUS_ONE',  '/Levels/bonus_01',   'LP_BONUS',      0, 30, 0, 0, 1),
    (1000,  'LN_SECRET_ONE', '/Levels/secret_01',  'LP_SECRET',     0, 30, 0, 0, 1),
    (10100, 'LN_VEX_SNACK',  '/Levels/vexley_01',  'LP_VEXLEY_ONE', 1, 40, 0, 0, 1),
    (10101, 'LN_VEX_FEAST',  '/Levels/vexley_02',  'LP_VEXLEY_ONE', 0, 40, 0, 0, 1),
    (30100, 'LN_FIRST_DIG',  '/Levels/mystery_01', 'LP_MYSTERY',    1, 30, 0, 0, 1),
    (30101, 'LN_VOLCANO',    '/Levels/mystery_02', 'LP_MYSTERY',    0, 45, 0, 0, 1);

-- The loading screen's pseudo-level; never played, left out of the cloud.
INSERT INTO LevelInfo (ID, Name, Filename, PackName, IgnoreInStarCount) VALUES
    (-1, 'LN_LOADING_SCREEN', '/Levels/loading_screen', 'LP_SECRET', 1);
