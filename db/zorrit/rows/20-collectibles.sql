-- Collectibles: three pictures per Type (the gallery tab); LevelFile is the
-- level that holds the collectible.
INSERT INTO CollectibleInfo (ID, Type, IconTexture, FullTexture, BaseName, LevelFile) VALUES
    (1, 0, 'col_icon_shell',  'col_full_shell',  'COL_SHELL',  '/Zorrit/Levels/zo_treasure'),
    (2, 0, 'col_icon_pearl',  'col_full_pearl',  'COL_PEARL',  '/Zorrit/Levels/zo_deep_treasure'),
    (3, 1, 'col_icon_gear',   'col_full_gear',   'COL_GEAR',   '/Zorrit/Levels/z2_pipes'),
    (4, 2, 'col_icon_ticket', 'col_full_ticket', 'COL_TICKET', '/Zorrit/Levels/zb_balloon');
