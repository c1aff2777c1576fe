-- Version 3 to 4: the world select's tiles name their pictures with their
-- extension, the achievements name their description texts, and the hub's
-- tile shows its star and item glyphs, in a colour that reads on its panel,
-- and the storyline's own star count.
UPDATE LevelPackInfo SET MainTexture = MainTexture || '.png' WHERE MainTexture LIKE 'pack\_%' ESCAPE '\'
    AND MainTexture NOT LIKE '%.png';
UPDATE LevelPackInfo SET FrameTexture = FrameTexture || '.png' WHERE FrameTexture LIKE 'pack\_%' ESCAPE '\'
    AND FrameTexture NOT LIKE '%.png';
UPDATE LevelPackInfo SET LockedTexture = LockedTexture || '.png' WHERE LockedTexture LIKE 'pack\_%' ESCAPE '\'
    AND LockedTexture NOT LIKE '%.png';
UPDATE Achievements SET PreEarnedDescription = ID || '_PRE', EarnedDescription = ID || '_DONE',
    FacebookDescription = ID || '_FB'
    WHERE ID IN ('ACH_FIRST_LEVEL', 'ACH_ONE_BONUS', 'ACH_QUICK_FINISH', 'ACH_ALL_COLLECTIBLES')
    AND IFNULL(PreEarnedDescription, '') = '';
UPDATE HubInfo SET StarCharacter = '☆' WHERE StarCharacter = 'star';
UPDATE HubInfo SET ItemCharacter = '⚀' WHERE ItemCharacter = 'item';
UPDATE HubInfo SET TextColor = '30 70 110' WHERE ID = 1 AND TextColor = '255 255 255';
-- The tile's star counter counts the storyline's own stars, as the world
-- select's does (its queries also counted the bonus and secret levels).
UPDATE HubInfo SET StarSQL1 = '', StarSQL2 = '' WHERE ID = 1
    AND StarSQL2 = 'SELECT 3*COUNT(ID) FROM LevelInfo WHERE IgnoreInStarCount=0';
UPDATE Settings SET Value = 4 WHERE Name = 'DatabaseVersion';
