-- Collectibles (texture "/Textures/" + Basename + ".png", name "ITEM_NAME_" +
-- ID in content/Script/Ondrel.txt). A level's objects file buries one with
-- its "CollectibleID"; the gallery opens a bonus level for every three found
-- (IDs 3k to 3k + 2).
INSERT INTO CollectibleInfo (ID, Basename) VALUES
    -- The third pack's: "Buried Treasure" (three_10), "Windy Treasure"
    -- (three_14) and "Algae Cave" (three_15).
    (0, 'collectible_00'),
    (1, 'collectible_01'),
    (2, 'collectible_02'),
    -- Not yet buried in any level.
    (3, 'collectible_03'),
    (4, 'collectible_04'),
    (5, 'collectible_05');
