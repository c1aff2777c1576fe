-- DatabaseVersion is the version of this content; update scripts for an
-- installed game are chosen by it.
INSERT INTO Settings (Name, Value) VALUES ('DatabaseVersion', 4);
