-- Levels, each in one pack. Filename is the level's content path without its
-- extension (the play screen adds ".png").
--
-- Every file here is a level of content/Levels/ made by tools/levelpacks,
-- and every level but the loading screen's has a solution of the same name
-- in tests/levels/solutions/ that the "levels" tests replay; add a level in
-- all three places (keep names free of quotes).
--
-- Level IDs come in a block of 100 per pack and order the pack's levels:
-- LP_ONE 100-199, LP_TWO 200-299, LP_THREE 300-399, LP_WINTER 1100-1199,
-- LP_ZQJ_AMORINE 4000-4099, LP_BONUS 900-999, LP_SECRET 1000-1099,
-- LP_VEXLEY_ONE 10100-10199, LP_BONUS_VEXLEY 10900-10999, LP_MYSTERY 30100-30199. Type: 1 closed while
-- Available is 0, 2 not opened by finishing the level before it. A level
-- with a StartDate opens on that date. Each ordinary pack ends with its bonus
-- level (IsBonus 1), opened once every star of the pack is earned. Mystery
-- levels reuse the names of other storylines' levels.
INSERT INTO LevelInfo (ID, Name, Filename, PackName, Unlocked, ParTime, IsBonus, Type, Available, StartDate,
                       EndDate) VALUES
    -- The first pack: digging, water, the goal and goal items.
    (100,   'LN_FIRST_DIG',     '/Levels/one_01',         'LP_ONE',         1, 20, 0, 0, 1, NULL, NULL),
    (101,   'LN_TWO_WAYS',      '/Levels/one_02',         'LP_ONE',         0, 20, 0, 0, 1, NULL, NULL),
    (102,   'LN_VOLCANO',       '/Levels/one_03',         'LP_ONE',         0, 25, 0, 0, 1, NULL, NULL),
    (103,   'LN_STAIRS',        '/Levels/one_04',         'LP_ONE',         0, 25, 0, 0, 1, NULL, NULL),
    (104,   'LN_DEEP_SOIL',     '/Levels/one_05',         'LP_ONE',         0, 25, 0, 0, 1, NULL, NULL),
    (105,   'LN_SIDE_BY_SIDE',  '/Levels/one_06',         'LP_ONE',         0, 30, 0, 0, 1, NULL, NULL),
    (106,   'LN_UNDER_LEDGE',   '/Levels/one_07',         'LP_ONE',         0, 30, 0, 0, 1, NULL, NULL),
    (107,   'LN_A_SPOUT',       '/Levels/one_08',         'LP_ONE',         0, 30, 0, 0, 1, NULL, NULL),
    (108,   'LN_TWO_SPOUTS',    '/Levels/one_09',         'LP_ONE',         0, 35, 0, 0, 1, NULL, NULL),
    (109,   'LN_LONG_WAY',      '/Levels/one_10',         'LP_ONE',         0, 40, 0, 0, 1, NULL, NULL),
    (110,   'LN_ONE_BONUS',     '/Levels/one_bonus',      'LP_ONE',         0, 25, 1, 0, 1, NULL, NULL),
    -- The second pack: mud, steam, lava and contaminated water, then switches,
    -- Y-switches, fluid converters and bombs.
    (200,   'LN_MUD_RUN',       '/Levels/two_01',         'LP_TWO',         1, 25, 0, 0, 1, NULL, NULL),
    (201,   'LN_MUD_BELOW',     '/Levels/two_02',         'LP_TWO',         0, 30, 0, 0, 1, NULL, NULL),
    (202,   'LN_STEAM_UP',      '/Levels/two_03',         'LP_TWO',         0, 30, 0, 0, 1, NULL, NULL),
    (203,   'LN_LAVA_LAKE',     '/Levels/two_04',         'LP_TWO',         0, 30, 0, 0, 1, NULL, NULL),
    (204,   'LN_BAD_WATER',     '/Levels/two_05',         'LP_TWO',         0, 30, 0, 0, 1, NULL, NULL),
    (205,   'LN_SWITCH_DOOR',   '/Levels/two_06',         'LP_TWO',         0, 30, 0, 0, 1, NULL, NULL),
    (206,   'LN_STEAM_FIRST',   '/Levels/two_07',         'LP_TWO',         0, 35, 0, 0, 1, NULL, NULL),
    (207,   'LN_LAVA_BELOW',    '/Levels/two_08',         'LP_TWO',         0, 30, 0, 0, 1, NULL, NULL),
    (208,   'LN_Y_SWITCH',      '/Levels/two_09',         'LP_TWO',         0, 30, 0, 0, 1, NULL, NULL),
    (209,   'LN_EVERYTHING',    '/Levels/two_10',         'LP_TWO',         0, 40, 0, 0, 1, NULL, NULL),
    (210,   'LN_CONVERTER',     '/Levels/two_11',         'LP_TWO',         0, 35, 0, 0, 1, NULL, NULL),
    (211,   'LN_BOMB',          '/Levels/two_12',         'LP_TWO',         0, 30, 0, 0, 1, NULL, NULL),
    (212,   'LN_HOLD_THE_DOOR', '/Levels/two_13',         'LP_TWO',         0, 35, 0, 0, 1, NULL, NULL),
    (213,   'LN_TURN_THE_DIAL', '/Levels/two_14',         'LP_TWO',         0, 35, 0, 0, 1, NULL, NULL),
    (214,   'LN_MUD_PIPE_LAVA', '/Levels/two_15',         'LP_TWO',         0, 40, 0, 0, 1, NULL, NULL),
    (215,   'LN_SWITCH_BOMB',   '/Levels/two_16',         'LP_TWO',         0, 35, 0, 0, 1, NULL, NULL),
    (290,   'LN_TWO_BONUS',     '/Levels/two_bonus',      'LP_TWO',         0, 35, 1, 0, 1, NULL, NULL),
    -- The third pack: soft rafts and water balloons, then fans, icicles,
    -- collectibles, dirty walls, algae and mystery caves.
    (300,   'LN_RAFTS',         '/Levels/three_01',       'LP_THREE',       1, 25, 0, 0, 1, NULL, NULL),
    (301,   'LN_BALLOON',       '/Levels/three_02',       'LP_THREE',       0, 40, 0, 0, 1, NULL, NULL),
    (302,   'LN_TWO_RAFTS',     '/Levels/three_03',       'LP_THREE',       0, 30, 0, 0, 1, NULL, NULL),
    (303,   'LN_RAFT_ON_MUD',   '/Levels/three_04',       'LP_THREE',       0, 35, 0, 0, 1, NULL, NULL),
    (304,   'LN_RAFT_POOLS',    '/Levels/three_05',       'LP_THREE',       0, 30, 0, 0, 1, NULL, NULL),
    (305,   'LN_RAFT_IN_WAY',   '/Levels/three_06',       'LP_THREE',       0, 35, 0, 0, 1, NULL, NULL),
    (306,   'LN_BALLOON_LAVA',  '/Levels/three_07',       'LP_THREE',       0, 45, 0, 0, 1, NULL, NULL),
    (307,   'LN_FAN',           '/Levels/three_08',       'LP_THREE',       0, 30, 0, 0, 1, NULL, NULL),
    (308,   'LN_ICICLES',       '/Levels/three_09',       'LP_THREE',       0, 35, 0, 0, 1, NULL, NULL),
    (309,   'LN_TREASURE',      '/Levels/three_10',       'LP_THREE',       0, 25, 0, 0, 1, NULL, NULL),
    (310,   'LN_DIRTY_WALL',    '/Levels/three_11',       'LP_THREE',       0, 30, 0, 0, 1, NULL, NULL),
    (311,   'LN_ALGAE',         '/Levels/three_12',       'LP_THREE',       0, 30, 0, 0, 1, NULL, NULL),
    (312,   'LN_MYSTERY_CAVE',  '/Levels/three_13',       'LP_THREE',       0, 25, 0, 0, 1, NULL, NULL),
    (313,   'LN_WINDY_TREASURE','/Levels/three_14',       'LP_THREE',       0, 30, 0, 0, 1, NULL, NULL),
    (314,   'LN_ALGAE_CAVE',    '/Levels/three_15',       'LP_THREE',       0, 35, 0, 0, 1, NULL, NULL),
    (390,   'LN_THREE_BONUS',   '/Levels/three_bonus',    'LP_THREE',       0, 25, 1, 0, 1, NULL, NULL),
    -- The dated pack, opened on its start date.
    (1100,  'LN_WINTER_BOWL',   '/Levels/winter_01',      'LP_WINTER',      1, 20, 0, 0, 1, NULL, NULL),
    (1101,  'LN_DEEP_SNOW',     '/Levels/winter_02',      'LP_WINTER',      0, 30, 0, 0, 1, NULL, NULL),
    -- The seasonal pack; its second level opens on its own date.
    (4000,  'LN_SEASON_BANDS',  '/Levels/seasonal_01',    'LP_ZQJ_AMORINE', 1, 25, 0, 0, 1, NULL, NULL),
    (4001,  'LN_SEASON_POOLS',  '/Levels/seasonal_02',    'LP_ZQJ_AMORINE', 0, 30, 0, 2, 1,
     '2026-12-24 00:00:00', '2027-01-06 23:59:59'),
    -- The bonus collection, the secret levels (the credits level, the
    -- birthday level, the hidden tunes' two levels and the pack select's
    -- planets among them), the second character's first pack and the
    -- mystery pack.
    (900,   'LN_BONUS_ONE',     '/Levels/bonus_01',       'LP_BONUS',       0, 25, 0, 0, 1, NULL, NULL),
    (901,   'LN_BONUS_TWO',     '/Levels/bonus_02',       'LP_BONUS',       0, 20, 0, 0, 1, NULL, NULL),
    (1000,  'LN_SECRET_ONE',    '/Levels/secret_01',      'LP_SECRET',      0, 30, 0, 0, 1, NULL, NULL),
    (1001,  'LN_PR3',           '/Levels/pr3',            'LP_SECRET',      1, 20, 0, 0, 1, NULL, NULL),
    (1002,  'LN_MAKE_A_WISH',   '/Levels/make_a_wish',    'LP_SECRET',      1, 25, 0, 0, 1,
     '2026-12-10 00:00:00', '2027-01-10 23:59:59'),
    (1003,  'LN_FIST_FULL_OF_NOTHING', '/Levels/fist_full_of_nothing', 'LP_SECRET', 1, 20, 0, 0, 1, NULL, NULL),
    (1004,  'LN_SUPER_C',       '/Levels/super_c',        'LP_SECRET',      1, 20, 0, 0, 1, NULL, NULL),
    (1005,  'LN_PLANETS',       '/Levels/planets',        'LP_SECRET',      1, 25, 0, 0, 1, NULL, NULL),
    (1006,  'LN_HUB_SECRET',    '/Levels/hub_secret',     'LP_SECRET',      1, 20, 0, 0, 1, NULL, NULL),
    (10100, 'LN_VEX_SNACK',     '/Levels/vexley_01',      'LP_VEXLEY_ONE',  1, 25, 0, 0, 1, NULL, NULL),
    (10101, 'LN_VEX_FEAST',     '/Levels/vexley_02',      'LP_VEXLEY_ONE',  0, 30, 0, 0, 1, NULL, NULL),
    -- The challenges' bonus levels, one per page of three challenges.
    (10900, 'LN_VEX_BONUS_ONE', '/Levels/vexley_bonus_01', 'LP_BONUS_VEXLEY', 0, 25, 0, 0, 1, NULL, NULL),
    (10901, 'LN_VEX_BONUS_TWO', '/Levels/vexley_bonus_02', 'LP_BONUS_VEXLEY', 0, 25, 0, 0, 1, NULL, NULL),
    (30100, 'LN_FIRST_DIG',     '/Levels/mystery_01',     'LP_MYSTERY',     1, 25, 0, 0, 1, NULL, NULL),
    (30101, 'LN_VOLCANO',       '/Levels/mystery_02',     'LP_MYSTERY',     0, 30, 0, 0, 1, NULL, NULL);

-- The loading screen's pseudo-level; never played, left out of the cloud.
INSERT INTO LevelInfo (ID, Name, Filename, PackName, IgnoreInStarCount) VALUES
    (-1, 'LN_LOADING_SCREEN', '/Levels/loading_screen', 'LP_SECRET', 1);

-- The galleries' levels, started by their buttons: the collectibles' three,
-- the challenges' laser and the food pyramid's pantry. Secret levels whose
-- stars count nowhere: no star total, counter, pack completion or bonus
-- level count takes them in.
INSERT INTO LevelInfo (ID, Name, Filename, PackName, Unlocked, ParTime, IsBonus, Type, Available,
                       IgnoreInStarCount) VALUES
    (1007,  'LN_WATERSLIDE',    '/Levels/waterslide',     'LP_SECRET',      1, 25, 0, 0, 1, 1),
    (1008,  'LN_GOOD_MORNING',  '/Levels/LN_GOOD_MORNING', 'LP_SECRET',     1, 20, 0, 0, 1, 1),
    (1009,  'LN_UPS_AND_DOWNS', '/Levels/UPS_AND_DOWNS',  'LP_SECRET',      1, 20, 0, 0, 1, 1),
    (1010,  'LN_MINING_LASER',  '/Levels/mining_lazer',   'LP_SECRET',      1, 20, 0, 0, 1, 1),
    (1011,  'LN_PANTRY',        '/Levels/S3_PANTRY_LEVEL', 'LP_SECRET',     1, 20, 0, 0, 1, 1);
