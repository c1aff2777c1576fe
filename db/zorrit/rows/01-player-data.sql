-- Player events and stored values at their first-run values.
-- PreferredLanguage keeps the chosen language's name in EventStringValue.
-- DateOfNextOrvexCheck (seconds since 1970, 0: due now) and
-- OrvexDownloadWasInterrupted are the content downloads' two rows.
INSERT INTO PlayerData (EventName, EventValue, EventStringValue) VALUES
    ('PoisonWaterLosses', 0, ''),
    ('RubberDuckiesKilled', 0, ''),
    ('FirstCollectibleSighted', 0, ''),
    ('LastHourCount', 0, ''),
    ('TobbelTouched', 0, ''),
    ('CloudSyncPrompted', 0, ''),
    ('PreferredLanguage', 0, ''),
    ('RateMePromptEligible', 0, ''),
    ('RateMePromptNumToPrompt', 10, ''),
    ('DateOfNextOrvexCheck', 0, ''),
    ('OrvexDownloadWasInterrupted', 0, '');
