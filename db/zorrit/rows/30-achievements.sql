-- The sibling game's achievements, all unearned.
INSERT INTO Achievements (ID, LevelFile) VALUES
    ('ACH_FIRST_LEVEL', ''),
    ('ACH_ONE_BONUS', ''),
    ('ACH_QUICK_FINISH', ''),
    ('ACH_ALL_COLLECTIBLES', '');
