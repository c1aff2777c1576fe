-- The achievements' pictures, under /Zorrit/Textures/Achievements/ (made by
-- tools/make_zorrit_dev_screens.py).
UPDATE Achievements SET Image = lower(ID) || '.png';
