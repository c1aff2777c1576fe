-- Challenges: the second character's (with the requirement keywords handed to
-- the play screen) and the mystery challenges. LevelName is a level file.
-- Placeholder set. Every three challenges make a page whose bonus level (the
-- pack LP_BONUS_VEXLEY's levels in order) opens once all three are completed.
INSERT INTO VexleyChallengeInfo (ID, LevelName, LevelRequirements, Desc) VALUES
    (1, '/Levels/vexley_01', 'NoMud', 'CHALLENGE_VEX_SNACK_DESC'),
    (2, '/Levels/vexley_02', '', 'CHALLENGE_VEX_FEAST_DESC'),
    (3, '/Levels/vexley_01', '', 'CHALLENGE_VEX_QUICK_DESC'),
    (4, '/Levels/vexley_02', '', 'CHALLENGE_VEX_NO_SPILL_DESC'),
    (5, '/Levels/vexley_01', '', 'CHALLENGE_VEX_PATIENT_DESC'),
    (6, '/Levels/vexley_02', '', 'CHALLENGE_VEX_SHORT_DESC'),
    -- A seventh: the challenges screen shows whole pages of three only.
    (7, '/Levels/vexley_01', '', 'CHALLENGE_VEX_LAST_DESC');

INSERT INTO MysteryChallengeInfo (ID, LevelName, Desc) VALUES
    (1, '/Levels/mystery_02', 'CHALLENGE_MYSTERY_VOLCANO_DESC');
