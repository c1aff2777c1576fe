-- Collectibles (texture "/Textures/" + Basename + ".png"). Placeholder set.
INSERT INTO CollectibleInfo (ID, Basename) VALUES
    (0, 'collectible_00'),
    (1, 'collectible_01'),
    (2, 'collectible_02'),
    (3, 'collectible_03'),
    (4, 'collectible_04');
