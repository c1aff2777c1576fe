-- Tiles of the storyline hub, in list order. A tile's widgets take the ids
-- prototype + ID with prototypes from 1999 to 3500, so IDs stay below 100.
-- Storyline -1 marks a special tile: ID 85 leads to the sibling game. Each *SQL column is one read-only SELECT whose
-- first column of the first row is one number of the tile's counters (duck
-- counter: DuckSQL1 "/" DuckSQL2; item counter: ItemSQL1 "/" ItemSQL2).
INSERT INTO HubInfo (ID, Storyline, TitleTexture, MainTexture, FrameTexture, TextColor, TextLine1, TextLine2,
                     DuckCharacter, ItemCharacter, DuckSQL1, DuckSQL2, ItemSQL1, ItemSQL2, TextButton, AlertText) VALUES
    (1, 0, 'hub_title_tobbel.png', 'hub_main_tobbel.png', 'hub_frame.png', '255 255 255', 'HUB_TOBBEL_1', 'HUB_TOBBEL_2',
     '☆', '⚀',
     'SELECT IFNULL(SUM(Stars), 0) FROM LevelInfo WHERE IgnoreInStarCount = 0 AND PackName IN (SELECT PackName FROM LevelPackInfo WHERE Storyline = 0 AND PackType != 1)',
     'SELECT COUNT(*) * 3 FROM LevelInfo WHERE IgnoreInStarCount = 0 AND PackName IN (SELECT PackName FROM LevelPackInfo WHERE Storyline = 0 AND PackType != 1)',
     'SELECT COUNT(*) FROM CollectibleInfo WHERE Unlocked = 1',
     'SELECT COUNT(*) FROM CollectibleInfo',
     'HUB_PLAY', ''),
    (2, 1, 'hub_title_vexley.png', 'hub_main_vexley.png', 'hub_frame.png', '255 255 255', 'HUB_VEXLEY_1', 'HUB_VEXLEY_2',
     '☠', '♨',
     'SELECT IFNULL(SUM(Stars), 0) FROM LevelInfo WHERE IgnoreInStarCount = 0 AND PackName IN (SELECT PackName FROM LevelPackInfo WHERE Storyline = 1 AND PackType != 1)',
     'SELECT COUNT(*) * 3 FROM LevelInfo WHERE IgnoreInStarCount = 0 AND PackName IN (SELECT PackName FROM LevelPackInfo WHERE Storyline = 1 AND PackType != 1)',
     'SELECT COUNT(*) FROM FoodInfo WHERE Unlocked = 1',
     'SELECT COUNT(*) FROM FoodInfo',
     'HUB_PLAY', 'HUB_VEXLEY_ALERT'),
    (3, 3, 'hub_title_mystery.png', 'hub_main_mystery.png', 'hub_frame.png', '255 255 255', 'HUB_MYSTERY_1', 'HUB_MYSTERY_2',
     '≛', '⚀',
     'SELECT IFNULL(SUM(Stars), 0) FROM LevelInfo WHERE IgnoreInStarCount = 0 AND PackName IN (SELECT PackName FROM LevelPackInfo WHERE Storyline = 3 AND PackType != 1)',
     'SELECT COUNT(*) FROM LevelInfo WHERE IgnoreInStarCount = 0 AND PackName IN (SELECT PackName FROM LevelPackInfo WHERE Storyline = 3 AND PackType != 1)',
     'SELECT COUNT(*) FROM MysteryChallengeInfo',
     'SELECT COUNT(*) FROM MysteryChallengeInfo',
     'HUB_PLAY', ''),
    (85, -1, 'hub_title_zorrit.png', 'hub_main_zorrit.png', 'hub_frame.png', '255 255 255', 'HUB_ZORRIT_1', 'HUB_ZORRIT_2',
     '', '', '', '', '', '', 'HUB_PLAY', '');
