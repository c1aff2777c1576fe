-- Challenges: the second character's (with the requirement keywords handed to
-- the play screen) and the mystery challenges. LevelName is a level file.
-- Placeholder set.
INSERT INTO VexleyChallengeInfo (ID, LevelName, LevelRequirements, Desc) VALUES
    (1, '/Levels/vexley_01', 'NoMud', 'CHALLENGE_VEX_SNACK_DESC');

INSERT INTO MysteryChallengeInfo (ID, LevelName, Desc) VALUES
    (1, '/Levels/mystery_02', 'CHALLENGE_MYSTERY_VOLCANO_DESC');
