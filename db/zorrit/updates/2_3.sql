-- Version 2 to 3: the two rows the content downloads keep, the next catalog
-- check's date (due at once) and the interrupted-download flag. A file that
-- already has them keeps its values.
INSERT OR IGNORE INTO PlayerData (EventName, EventValue, EventStringValue) VALUES
    ('DateOfNextOrvexCheck', 0, ''),
    ('OrvexDownloadWasInterrupted', 0, '');
UPDATE Settings SET Value = 3 WHERE Name = 'DatabaseVersion';
