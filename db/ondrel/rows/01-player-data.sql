-- Player events and stored values, one row per EventName, at their first-run
-- values. GUID stays -1 until the installation identifier is made, PlayerAge
-- -1 until the age gate was answered.
INSERT INTO PlayerData (EventName, EventValue, EventStringValue) VALUES
    ('PoisonWaterLosses', 0, ''),
    ('RubberDuckiesKilled', 0, ''),
    ('FirstCollectibleSighted', 0, ''),
    ('LastHourCount', 0, ''),
    ('TobbelTouched', 0, ''),
    ('CloudSyncPrompted', 0, ''),
    ('PreferredLanguage', 0, ''),
    ('CheckVexleyLevelsForFood', 0, ''),
    ('NewVexleyContent', 0, ''),
    ('VexleyPackShown', 0, ''),
    ('DateLastPlayed', 0, ''),
    ('ConsecutiveDaysPlayed', 0, ''),
    ('GUID', -1, ''),
    ('FacebookLoggedIn', 0, ''),
    ('PlayerAge', -1, ''),
    ('PromotionSuffix', 0, ''),
    ('ThemeSuffix', 0, ''),
    ('DateOfNextOrvexCheck', 0, ''),
    ('OrvexDownloadWasInterrupted', 0, ''),
    ('ShouldDeleteLocalOrvexCat', 0, ''),
    ('RateMePromptEligible', 0, ''),
    ('RateMePromptNumToPrompt', 0, '');
