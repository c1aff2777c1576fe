-- The sibling game's player database ("zorrit-Lite.db", database key 1000):
-- every table the sibling game reads and updates, plus the Settings table
-- that holds this content's DatabaseVersion (the sibling game's audio and
-- social switches live in the main game's database). Rows come from the
-- files in rows/. Column order follows the sibling game's shared column
-- lists.
--
-- Truth values are stored as 1 and 0, colours as "r g b" text, dates as text
-- that SQLite's strftime reads. Levels and packs are read in stored order
-- where no order is asked for, so the row id (ID) follows level order.

CREATE TABLE Settings (
    Name  TEXT PRIMARY KEY NOT NULL,
    Value INTEGER
);

-- Named player events and stored values.
CREATE TABLE PlayerData (
    ID               INTEGER PRIMARY KEY,
    EventName        TEXT UNIQUE NOT NULL,
    EventValue       INTEGER DEFAULT 0,
    EventStringValue TEXT DEFAULT ''
);

-- Levels. ID orders the levels of a pack (and is the row id).
CREATE TABLE LevelInfo (
    ID                INTEGER PRIMARY KEY,
    Name              TEXT UNIQUE NOT NULL,
    Filename          TEXT NOT NULL,
    PackName          TEXT NOT NULL,
    Stars             INTEGER NOT NULL DEFAULT 0,
    Unlocked          INTEGER NOT NULL DEFAULT 0,
    TimesPlayed       INTEGER NOT NULL DEFAULT 0,
    TimesFinished     INTEGER NOT NULL DEFAULT 0,
    ParTime           INTEGER NOT NULL DEFAULT 60,
    BestScore         INTEGER NOT NULL DEFAULT 0,
    CollectibleFound  TEXT NOT NULL DEFAULT '',
    PlayTime          INTEGER NOT NULL DEFAULT 0,
    TimesRetried      INTEGER NOT NULL DEFAULT 0,
    IgnoreInStarCount INTEGER NOT NULL DEFAULT 0,
    Type              INTEGER NOT NULL DEFAULT 0,
    StartDate         TEXT,
    EndDate           TEXT,
    Available         INTEGER NOT NULL DEFAULT 1,
    IsBonus           INTEGER NOT NULL DEFAULT 0,
    ForceVO           INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX LevelInfoByFilename ON LevelInfo (Filename);
CREATE INDEX LevelInfoByPack ON LevelInfo (PackName);

-- Level packs (chapters). ID orders the packs; rows with a negative ID are
-- never listed, indexed or counted.
CREATE TABLE LevelPackInfo (
    ID             INTEGER PRIMARY KEY,
    Storyline      INTEGER NOT NULL DEFAULT 1000,
    PackName       TEXT UNIQUE NOT NULL,
    Hidden         INTEGER NOT NULL DEFAULT 0,
    Unlocked       INTEGER NOT NULL DEFAULT 0,
    StarsRequired  INTEGER NOT NULL DEFAULT 0,
    TitleText      TEXT DEFAULT '',
    SubtitleText   TEXT DEFAULT '',
    LockedText     TEXT DEFAULT '',
    MainTexture    TEXT DEFAULT '',
    FrameTexture   TEXT DEFAULT '',
    LockedTexture  TEXT DEFAULT '',
    IsLevelPack    INTEGER NOT NULL DEFAULT 1,
    FB_AlbumName   TEXT DEFAULT '',
    LS_Unlocked    INTEGER NOT NULL DEFAULT 0,
    SimulateUnlock INTEGER NOT NULL DEFAULT 0
);

-- Collectibles; a level's CollectibleFound holds the BaseName it found.
CREATE TABLE CollectibleInfo (
    ID          INTEGER PRIMARY KEY,
    Unlocked    INTEGER NOT NULL DEFAULT 0,
    HasViewed   INTEGER NOT NULL DEFAULT 0,
    Type        INTEGER NOT NULL DEFAULT -1,
    IconTexture TEXT DEFAULT '',
    FullTexture TEXT DEFAULT '',
    BaseName    TEXT UNIQUE NOT NULL,
    LevelFile   TEXT DEFAULT ''
);

-- Achievements; PercentComplete runs from 0 to 100.
CREATE TABLE Achievements (
    ID                   TEXT PRIMARY KEY NOT NULL,
    LevelFile            TEXT DEFAULT '',
    HasViewed            INTEGER NOT NULL DEFAULT 0,
    PercentComplete      REAL NOT NULL DEFAULT 0,
    -- What the achievement manager reads when the program loads the list.
    Hidden               INTEGER NOT NULL DEFAULT 0,
    PreEarnedDescription TEXT DEFAULT '',
    EarnedDescription    TEXT DEFAULT '',
    FacebookDescription  TEXT DEFAULT '',
    GameCenterID         TEXT DEFAULT '',
    Image                TEXT DEFAULT '',
    Points               INTEGER NOT NULL DEFAULT 0,
    SortingGroup         INTEGER NOT NULL DEFAULT 0
);

-- Tiles of the hub. The four *SQL columns hold single read-only SELECT
-- statements whose first column of the first row is a counter.
CREATE TABLE HubInfo (
    ID            INTEGER PRIMARY KEY,
    Storyline     INTEGER NOT NULL DEFAULT 1000,
    TitleTexture  TEXT DEFAULT '',
    MainTexture   TEXT DEFAULT '',
    FrameTexture  TEXT DEFAULT '',
    TextColor     TEXT DEFAULT '255 255 255',
    TextLine1     TEXT DEFAULT '',
    TextLine2     TEXT DEFAULT '',
    StarCharacter TEXT DEFAULT '',
    ItemCharacter TEXT DEFAULT '',
    StarSQL1      TEXT DEFAULT '',
    StarSQL2      TEXT DEFAULT '',
    ItemSQL1      TEXT DEFAULT '',
    ItemSQL2      TEXT DEFAULT '',
    TextButton    TEXT DEFAULT '',
    AlertText     TEXT DEFAULT '',
    Unlocked      INTEGER NOT NULL DEFAULT 0
);
