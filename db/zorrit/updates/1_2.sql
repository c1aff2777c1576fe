-- Version 1 to 2: the achievements table gains the columns the achievement
-- list reads. A column the file already has fails with the generic error and
-- is passed over.
ALTER TABLE Achievements ADD COLUMN Hidden INTEGER NOT NULL DEFAULT 0;
ALTER TABLE Achievements ADD COLUMN PreEarnedDescription TEXT DEFAULT '';
ALTER TABLE Achievements ADD COLUMN EarnedDescription TEXT DEFAULT '';
ALTER TABLE Achievements ADD COLUMN FacebookDescription TEXT DEFAULT '';
ALTER TABLE Achievements ADD COLUMN GameCenterID TEXT DEFAULT '';
ALTER TABLE Achievements ADD COLUMN Image TEXT DEFAULT '';
ALTER TABLE Achievements ADD COLUMN Points INTEGER NOT NULL DEFAULT 0;
ALTER TABLE Achievements ADD COLUMN SortingGroup INTEGER NOT NULL DEFAULT 0;
UPDATE Settings SET Value = 2 WHERE Name = 'DatabaseVersion';
