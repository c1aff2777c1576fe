-- The hub's tile of the sibling storyline. Its counters are read-only
-- SELECTs over this database.
INSERT INTO HubInfo (ID, Storyline, TitleTexture, MainTexture, FrameTexture, TextColor, TextLine1, TextLine2,
                     StarCharacter, ItemCharacter, StarSQL1, StarSQL2, ItemSQL1, ItemSQL2, TextButton, AlertText,
                     Unlocked) VALUES
    (1, 1000, 'hub_title.png', 'hub_main.png', 'hub_frame.png', '255 255 255', 'HUB_LINE_1', 'HUB_LINE_2', 'star', 'item',
     'SELECT SUM(Stars) FROM LevelInfo WHERE IgnoreInStarCount=0',
     'SELECT 3*COUNT(ID) FROM LevelInfo WHERE IgnoreInStarCount=0',
     'SELECT COUNT(ID) FROM CollectibleInfo WHERE Unlocked=1',
     'SELECT COUNT(ID) FROM CollectibleInfo', 'HUB_PLAY', '', 1);
