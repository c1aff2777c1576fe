-- Levels, each in one pack. Filename is the level's content path without its
-- extension (the play screen adds ".png"). IDs come in a block of 100 per
-- pack and order the pack's levels: LP_QJX_AMORINE 100-199, LP_ONE 200-299,
-- LP_TWO 300-399, LP_BONUS 900-999, LP_SECRET 1000-1099. Keep names free of
-- quotes. Type 2 marks a dated level, opened from StartDate to EndDate.
INSERT INTO LevelInfo (ID, Name, Filename, PackName, Unlocked, ParTime, IgnoreInStarCount, Type, IsBonus) VALUES
    (100,  'Z0_1', '/Zorrit/Levels/s1_water_level', 'LP_QJX_AMORINE', 1, 30, 0, 0, 0),
    (200,  'Z1_1', '/Zorrit/Levels/z1_first_drops',  'LP_ONE', 1, 30, 0, 0, 0),
    (201,  'Z1_2', '/Zorrit/Levels/z1_two_doors',    'LP_ONE', 0, 45, 0, 0, 0),
    (202,  'Z1_3', '/Zorrit/Levels/z1_hot_and_cold', 'LP_ONE', 0, 60, 0, 0, 0),
    (300,  'Z2_1', '/Zorrit/Levels/z2_mirrors',      'LP_TWO', 0, 60, 0, 0, 0),
    (301,  'Z2_2', '/Zorrit/Levels/z2_pipes',        'LP_TWO', 0, 60, 0, 0, 0),
    (900,  'ZB_1', '/Zorrit/Levels/zb_balloon',      'LP_BONUS', 0, 30, 1, 0, 1),
    (1000, 'ZS_1', '/Zorrit/Levels/zs_hidden',       'LP_SECRET', 0, 30, 1, 0, 0);
