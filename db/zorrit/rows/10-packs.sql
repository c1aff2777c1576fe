-- Level packs of storyline 1000, in the world select's order. The boot chain
-- enters LP_QJX_AMORINE, the first pack a new player plays (digging, water and
-- steam, drains, generators, portals, star seeds); the hub and the main menu
-- scene go on with LP_ONE, the second; LP_TWO is the third. LP_BONUS and
-- LP_SECRET hold the bonus and secret levels and are never counted (negative
-- IDs). The tiles' pictures lie in /Zorrit/Textures/ (made by
-- tools/make_zorrit_select.py).
INSERT INTO LevelPackInfo (ID, Storyline, PackName, Hidden, Unlocked, StarsRequired, TitleText, SubtitleText,
                           LockedText, MainTexture, FrameTexture, LockedTexture, IsLevelPack, FB_AlbumName) VALUES
    (0,   1000, 'LP_QJX_AMORINE', 0, 1, 0,  'CHAPTER_INTRO_TITLE', 'CHAPTER_INTRO_SUBTITLE', 'CHAPTER_LOCKED',
     'pack_intro.png', 'pack_frame.png', 'pack_locked.png', 1, 'Intro'),
    (1,   1000, 'LP_ONE',         0, 1, 0,  'CHAPTER_1_TITLE', 'CHAPTER_1_SUBTITLE', 'CHAPTER_LOCKED',
     'pack_one.png', 'pack_frame.png', 'pack_locked.png', 1, 'Chapter One'),
    (2,   1000, 'LP_TWO',         0, 0, 6,  'CHAPTER_2_TITLE', 'CHAPTER_2_SUBTITLE', 'CHAPTER_LOCKED',
     'pack_two.png', 'pack_frame.png', 'pack_locked.png', 1, 'Chapter Two'),
    (-1,  1000, 'LP_BONUS',       1, 1, 0,  'CHAPTER_BONUS_TITLE', 'CHAPTER_BONUS_SUBTITLE', 'CHAPTER_LOCKED',
     'pack_bonus.png', 'pack_frame.png', 'pack_locked.png', 0, 'Bonus'),
    (-2,  1000, 'LP_SECRET',      1, 1, 0,  'CHAPTER_SECRET_TITLE', 'CHAPTER_SECRET_SUBTITLE', 'CHAPTER_LOCKED',
     'pack_secret.png', 'pack_frame.png', 'pack_locked.png', 0, 'Secret');
