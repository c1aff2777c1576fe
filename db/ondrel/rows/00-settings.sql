-- Named switches of the Settings table and their first-run values.
-- DatabaseVersion is the version of this content; update scripts for an
-- installed game are chosen by it.
INSERT INTO Settings (Name, Value) VALUES
    ('DatabaseVersion', 1),
    ('CloudSync', 0),
    ('AllowFacebookPublishing', -1),
    ('ConsecutiveDaysPlayed', 0),
    ('MusicOn', 1),
    ('AudioOn', 1),
    ('RateAppAvailable', 1),
    ('Graphics', 1),
    ('TargetFramerate', 1);
