-- The hub's tile of the sibling storyline. Its star counter is the
-- storyline's own (as the world select's); its item counter comes from
-- read-only SELECTs over this database; its star and item glyphs are the fonts'
-- pictures of a star (U+2606) and a collectible (U+2680), and its text is
-- dark on the tile's white panel.
INSERT INTO HubInfo (ID, Storyline, TitleTexture, MainTexture, FrameTexture, TextColor, TextLine1, TextLine2,
                     StarCharacter, ItemCharacter, StarSQL1, StarSQL2, ItemSQL1, ItemSQL2, TextButton, AlertText,
                     Unlocked) VALUES
    (1, 1000, 'hub_title.png', 'hub_main.png', 'hub_frame.png', '30 70 110', 'HUB_LINE_1', 'HUB_LINE_2', '☆', '⚀',
     '', '',
     'SELECT COUNT(ID) FROM CollectibleInfo WHERE Unlocked=1',
     'SELECT COUNT(ID) FROM CollectibleInfo', 'HUB_PLAY', '', 1);
