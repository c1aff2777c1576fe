-- The sibling game's achievements, all unearned. ID is also the text key of
-- the achievement's name; the descriptions are text keys too.
INSERT INTO Achievements (ID, LevelFile, PreEarnedDescription, EarnedDescription, FacebookDescription) VALUES
    ('ACH_FIRST_LEVEL', '', 'ACH_FIRST_LEVEL_PRE', 'ACH_FIRST_LEVEL_DONE', 'ACH_FIRST_LEVEL_FB'),
    ('ACH_ONE_BONUS', '', 'ACH_ONE_BONUS_PRE', 'ACH_ONE_BONUS_DONE', 'ACH_ONE_BONUS_FB'),
    ('ACH_QUICK_FINISH', '', 'ACH_QUICK_FINISH_PRE', 'ACH_QUICK_FINISH_DONE', 'ACH_QUICK_FINISH_FB'),
    ('ACH_ALL_COLLECTIBLES', '', 'ACH_ALL_COLLECTIBLES_PRE', 'ACH_ALL_COLLECTIBLES_DONE', 'ACH_ALL_COLLECTIBLES_FB');
