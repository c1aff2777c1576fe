-- Levels, each in one pack, written by tools/levelpacks/zorrit_levels.py from
-- the packs' lists (edit those and run it again). Filename is the level's
-- content path without its extension (the play screen adds ".png"). IDs
-- come in a block of 100 per pack and order the pack's levels:
-- LP_QJX_AMORINE 100-199, LP_ONE 200-299, LP_TWO 300-399, LP_BONUS
-- 900-999, LP_SECRET 1000-1099. ParTime is the solution's play time with a
-- margin. Type 2 would mark a dated level; none ships.
INSERT INTO LevelInfo (ID, Name, Filename, PackName, Unlocked, ParTime, IgnoreInStarCount, Type, IsBonus) VALUES
    (100, 'ZQ_FIRST_DIG', '/Zorrit/Levels/zq_first_dig', 'LP_QJX_AMORINE', 1, 20, 0, 0, 0),
    (101, 'ZQ_HELD_POOL', '/Zorrit/Levels/zq_held_pool', 'LP_QJX_AMORINE', 0, 15, 0, 0, 0),
    (102, 'ZQ_AROUND_ROCK', '/Zorrit/Levels/zq_around_rock', 'LP_QJX_AMORINE', 0, 30, 0, 0, 0),
    (103, 'ZQ_TWO_PORTALS', '/Zorrit/Levels/zq_two_portals', 'LP_QJX_AMORINE', 0, 15, 0, 0, 0),
    (104, 'ZQ_STEAM_RISES', '/Zorrit/Levels/zq_steam_rises', 'LP_QJX_AMORINE', 0, 30, 0, 0, 0),
    (105, 'ZQ_TWO_DOORS', '/Zorrit/Levels/zq_two_doors', 'LP_QJX_AMORINE', 0, 20, 0, 0, 0),
    (106, 'ZQ_WET_AND_DRY', '/Zorrit/Levels/zq_wet_and_dry', 'LP_QJX_AMORINE', 0, 20, 0, 0, 0),
    (107, 'ZQ_LONG_WAY', '/Zorrit/Levels/zq_long_way', 'LP_QJX_AMORINE', 0, 30, 0, 0, 0),
    (200, 'ZO_BLACK_OOZE', '/Zorrit/Levels/zo_black_ooze', 'LP_ONE', 1, 15, 0, 0, 0),
    (201, 'ZO_TREASURE', '/Zorrit/Levels/zo_treasure', 'LP_ONE', 0, 20, 0, 0, 0),
    (202, 'ZO_COLD_SNAP', '/Zorrit/Levels/zo_cold_snap', 'LP_ONE', 0, 20, 0, 0, 0),
    (203, 'ZO_BOIL', '/Zorrit/Levels/zo_boil', 'LP_ONE', 0, 25, 0, 0, 0),
    (204, 'ZO_HOT_AND_COLD', '/Zorrit/Levels/zo_hot_and_cold', 'LP_ONE', 0, 25, 0, 0, 0),
    (205, 'ZO_BOMB', '/Zorrit/Levels/zo_bomb', 'LP_ONE', 0, 25, 0, 0, 0),
    (206, 'ZO_DEEP_TREASURE', '/Zorrit/Levels/zo_deep_treasure', 'LP_ONE', 0, 20, 0, 0, 0),
    (207, 'ZO_MIXING', '/Zorrit/Levels/zo_mixing', 'LP_ONE', 0, 15, 0, 0, 0),
    (300, 'ZT_FLOAT', '/Zorrit/Levels/zt_float', 'LP_TWO', 1, 20, 0, 0, 0),
    (301, 'ZT_HOT_RAY', '/Zorrit/Levels/zt_hot_ray', 'LP_TWO', 0, 20, 0, 0, 0),
    (302, 'ZT_TOUCH_RAY', '/Zorrit/Levels/zt_touch_ray', 'LP_TWO', 0, 25, 0, 0, 0),
    (303, 'ZT_MIRROR', '/Zorrit/Levels/zt_mirror', 'LP_TWO', 0, 20, 0, 0, 0),
    (304, 'ZT_COLD_RAY', '/Zorrit/Levels/zt_cold_ray', 'LP_TWO', 0, 20, 0, 0, 0),
    (305, 'ZT_CONVERTER', '/Zorrit/Levels/zt_converter', 'LP_TWO', 0, 30, 0, 0, 0),
    (306, 'ZT_GRATE', '/Zorrit/Levels/zt_grate', 'LP_TWO', 0, 20, 0, 0, 0),
    (307, 'ZT_ALL_TOGETHER', '/Zorrit/Levels/zt_all_together', 'LP_TWO', 0, 25, 0, 0, 0),
    (308, 'ZT_FAN', '/Zorrit/Levels/zt_fan', 'LP_TWO', 0, 25, 0, 0, 0),
    (309, 'ZT_PIPE', '/Zorrit/Levels/zt_pipe', 'LP_TWO', 0, 30, 0, 0, 0),
    (900, 'ZB_RISING', '/Zorrit/Levels/zb_rising', 'LP_BONUS', 0, 20, 0, 0, 1),
    (901, 'ZB_SLANT', '/Zorrit/Levels/zb_slant', 'LP_BONUS', 0, 20, 0, 0, 1),
    (902, 'ZB_LEDGES', '/Zorrit/Levels/zb_ledges', 'LP_BONUS', 0, 20, 0, 0, 1),
    (1000, 'ZS_HIDDEN_SPRING', '/Zorrit/Levels/zs_hidden_spring', 'LP_SECRET', 0, 25, 0, 0, 0);
