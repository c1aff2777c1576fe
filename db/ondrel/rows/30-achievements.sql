-- Achievements. ID is also the text key of the achievement's name; the
-- descriptions are text keys too. GameCenterID is the id on the platform's
-- achievement service.
INSERT INTO Achievements (ID, Hidden, PreEarnedDescription, EarnedDescription, FacebookDescription, GameCenterID,
                          Image, Points, SortingGroup) VALUES
    ('ACH_CONFIDENCE',           0, 'ACH_CONFIDENCE_PRE',           'ACH_CONFIDENCE_DONE',           'ACH_CONFIDENCE_FB',           'ondrel.confidence',        'ach_confidence.png',        10, 1),
    ('ACH_EFFICIENT_CUT',        0, 'ACH_EFFICIENT_CUT_PRE',        'ACH_EFFICIENT_CUT_DONE',        'ACH_EFFICIENT_CUT_FB',        'ondrel.efficient_cut',     'ach_efficient_cut.png',     10, 2),
    ('ACH_AMO_ONE',              0, 'ACH_AMO_ONE_PRE',              'ACH_AMO_ONE_DONE',              'ACH_AMO_ONE_FB',              'ondrel.amo_one',           'ach_amo_one.png',           10, 3),
    ('ACH_AMO_TWO',              0, 'ACH_AMO_TWO_PRE',              'ACH_AMO_TWO_DONE',              'ACH_AMO_TWO_FB',              'ondrel.amo_two',           'ach_amo_two.png',           20, 4),
    ('ACH_AMO_FOUR',             0, 'ACH_AMO_FOUR_PRE',             'ACH_AMO_FOUR_DONE',             'ACH_AMO_FOUR_FB',             'ondrel.amo_four',          'ach_amo_four.png',          20, 5),
    ('ACH_AMO_FIVE',             0, 'ACH_AMO_FIVE_PRE',             'ACH_AMO_FIVE_DONE',             'ACH_AMO_FIVE_FB',             'ondrel.amo_five',          'ach_amo_five.png',          30, 6),
    ('ACH_QUICKFINISH',          0, 'ACH_QUICKFINISH_PRE',          'ACH_QUICKFINISH_DONE',          'ACH_QUICKFINISH_FB',          'ondrel.quickfinish',       'ach_quickfinish.png',       10, 7),
    ('ACH_QUICKFINISH_2',        0, 'ACH_QUICKFINISH_2_PRE',        'ACH_QUICKFINISH_2_DONE',        'ACH_QUICKFINISH_2_FB',        'ondrel.quickfinish_2',     'ach_quickfinish_2.png',     20, 8),
    ('ACH_LASTDROP',             0, 'ACH_LASTDROP_PRE',             'ACH_LASTDROP_DONE',             'ACH_LASTDROP_FB',             'ondrel.lastdrop',          'ach_lastdrop.png',          10, 9),
    ('ACH_SHALLOWBATH',          0, 'ACH_SHALLOWBATH_PRE',          'ACH_SHALLOWBATH_DONE',          'ACH_SHALLOWBATH_FB',          'ondrel.shallowbath',       'ach_shallowbath.png',       10, 10),
    ('ACH_NO_CONVERTER',         0, 'ACH_NO_CONVERTER_PRE',         'ACH_NO_CONVERTER_DONE',         'ACH_NO_CONVERTER_FB',         'ondrel.no_converter',      'ach_no_converter.png',      20, 11),
    ('ACH_EMBARRASS',            1, 'ACH_EMBARRASS_PRE',            'ACH_EMBARRASS_DONE',            'ACH_EMBARRASS_FB',            'ondrel.embarrass',         'ach_embarrass.png',         10, 12),
    ('ACH_OCD',                  1, 'ACH_OCD_PRE',                  'ACH_OCD_DONE',                  'ACH_OCD_FB',                  'ondrel.ocd',               'ach_ocd.png',               10, 13),
    ('ACH_POISONWATER',          0, 'ACH_POISONWATER_PRE',          'ACH_POISONWATER_DONE',          'ACH_POISONWATER_FB',          'ondrel.poisonwater',       'ach_poisonwater.png',       10, 14),
    ('ACH_UGLYDUCKLING',         1, 'ACH_UGLYDUCKLING_PRE',         'ACH_UGLYDUCKLING_DONE',         'ACH_UGLYDUCKLING_FB',         'ondrel.uglyduckling',      'ach_uglyduckling.png',      10, 15),
    ('ACH_WHO',                  1, 'ACH_WHO_PRE',                  'ACH_WHO_DONE',                  'ACH_WHO_FB',                  'ondrel.who',               'ach_who.png',               10, 16),
    ('ACH_MINING_LASER',         0, 'ACH_MINING_LASER_PRE',         'ACH_MINING_LASER_DONE',         'ACH_MINING_LASER_FB',         'ondrel.mining_laser',      'ach_mining_laser.png',      10, 17),
    ('ACH_UNLOCK_A_BONUS_LEVEL', 0, 'ACH_UNLOCK_A_BONUS_LEVEL_PRE', 'ACH_UNLOCK_A_BONUS_LEVEL_DONE', 'ACH_UNLOCK_A_BONUS_LEVEL_FB', 'ondrel.unlock_bonus',      'ach_unlock_bonus.png',      10, 18),
    ('ACH_RAZARUZ_DASH',         0, 'ACH_RAZARUZ_DASH_PRE',         'ACH_RAZARUZ_DASH_DONE',         'ACH_RAZARUZ_DASH_FB',         'ondrel.razaruz_dash',      'ach_razaruz_dash.png',      20, 19),
    ('ACH_LITE_ALL_DUCKS',       0, 'ACH_LITE_ALL_DUCKS_PRE',       'ACH_LITE_ALL_DUCKS_DONE',       'ACH_LITE_ALL_DUCKS_FB',       'ondrel.lite_all_ducks',    'ach_lite_all_ducks.png',    50, 20),
    ('ACH_1_COLLECTIBLE',        0, 'ACH_1_COLLECTIBLE_PRE',        'ACH_1_COLLECTIBLE_DONE',        'ACH_1_COLLECTIBLE_FB',        'ondrel.collectible_1',     'ach_collectible_1.png',     10, 21),
    ('ACH_10_COLLECTIBLES',      0, 'ACH_10_COLLECTIBLES_PRE',      'ACH_10_COLLECTIBLES_DONE',      'ACH_10_COLLECTIBLES_FB',      'ondrel.collectibles_10',   'ach_collectibles_10.png',   20, 22),
    ('ACH_ALL_COLLECTIBLES',     0, 'ACH_ALL_COLLECTIBLES_PRE',     'ACH_ALL_COLLECTIBLES_DONE',     'ACH_ALL_COLLECTIBLES_FB',     'ondrel.collectibles_all',  'ach_collectibles_all.png',  50, 23),
    ('ACH_10_DAYS',              0, 'ACH_10_DAYS_PRE',              'ACH_10_DAYS_DONE',              'ACH_10_DAYS_FB',              'ondrel.days_10',           'ach_days_10.png',           20, 24);
