*-------------------------------------------------------------------
* prodisk boot block: block 0 of every volume that CREATEVOLUME makes.
*
* A new volume holds no system file, so it cannot start the machine.
* This routine says so on the screen and waits for the user to restart.
*
* How it is started: the boot ROM of the slot loads block 0 at $0800
* and jumps to $0801 with the slot number times 16 in X. A Disk II
* controller reads only one 256-byte sector first and takes the count
* of sectors to read from the byte at $0800, so that byte is $01 and
* everything below lives in the first 256 bytes of the block.
*
* Syntax: Merlin (ASC with double quotes sets the high bit of each
* character, as the Apple II text screen wants for normal characters).
* Only the documented monitor entry points INIT, HOME and COUT are
* called.
*
* The bytes below were assembled by hand; src/modify/boot_block.cpp
* holds them as an array, and tests/boot_block_test.cpp checks that
* the array matches this listing and runs the code on a small 6502
* model. The rest of the 512-byte block is zeros.
*
* Hand-assembled listing (address: bytes   source):
*
* 0800: 01                        DFB   $01
* 0801: 8A                START   TXA
* 0802: 4A                        LSR
* 0803: 4A                        LSR
* 0804: 4A                        LSR
* 0805: 4A                        LSR
* 0806: 09 C0                     ORA   #$C0
* 0808: 85 07                     STA   PTR+1
* 080A: A9 07                     LDA   #$07
* 080C: 85 06                     STA   PTR
* 080E: A0 00                     LDY   #$00
* 0810: B1 06                     LDA   (PTR),Y
* 0812: C9 3C                     CMP   #$3C
* 0814: D0 03                     BNE   SHOW
* 0816: BD 88 C0                  LDA   $C088,X
* 0819: 20 2F FB          SHOW    JSR   INIT
* 081C: 20 58 FC                  JSR   HOME
* 081F: A0 00                     LDY   #$00
* 0821: B9 2F 08          LOOP    LDA   MSG,Y
* 0824: F0 06                     BEQ   HANG
* 0826: 20 ED FD                  JSR   COUT
* 0829: C8                        INY
* 082A: D0 F5                     BNE   LOOP
* 082C: 4C 2C 08          HANG    JMP   HANG
* 082F: D4 C8 C9 D3 A0 D6 CF CC   MSG     ASC   "THIS VOLUME CANNOT START THE COMPUTER."
* 0837: D5 CD C5 A0 C3 C1 CE CE
* 083F: CF D4 A0 D3 D4 C1 D2 D4
* 0847: A0 D4 C8 C5 A0 C3 CF CD
* 084F: D0 D5 D4 C5 D2 AE
* 0855: 8D 8D                     HEX   8D8D
* 0857: C9 CE D3 C5 D2 D4 A0 C1           ASC   "INSERT A STARTUP DISK AND RESTART."
* 085F: A0 D3 D4 C1 D2 D4 D5 D0
* 0867: A0 C4 C9 D3 CB A0 C1 CE
* 086F: C4 A0 D2 C5 D3 D4 C1 D2
* 0877: D4 AE
* 0879: 00                        DFB   $00
*
* Branch offsets count from the address after the branch:
* BNE SHOW  at 0814: 0819 - 0816 = +3  ($03)
* BEQ HANG  at 0824: 082C - 0826 = +6  ($06)
* BNE LOOP  at 082A: 0821 - 082C = -11 ($F5)
*-------------------------------------------------------------------

INIT     EQU   $FB2F           ; monitor: text mode, full screen window
HOME     EQU   $FC58           ; monitor: clear the screen, cursor at top left
COUT     EQU   $FDED           ; monitor: print the character in A
PTR      EQU   $06             ; two free zero-page bytes

         ORG   $0800

         DFB   $01             ; Disk II ROM: this block needs one sector

* A Disk II controller keeps its drive turning after the boot ROM has
* read this sector. Its card ROM holds $3C at $Cn07 (block devices
* hold $00 there), so only a Disk II gets the motor-off access.
START    TXA                   ; X = slot * 16
         LSR
         LSR
         LSR
         LSR                   ; A = slot
         ORA   #$C0
         STA   PTR+1           ; PTR = $Cn07, the card's ID byte
         LDA   #$07
         STA   PTR
         LDY   #$00
         LDA   (PTR),Y
         CMP   #$3C
         BNE   SHOW
         LDA   $C088,X         ; Disk II: drive motor off

SHOW     JSR   INIT
         JSR   HOME
         LDY   #$00
LOOP     LDA   MSG,Y           ; the message ends with a zero byte
         BEQ   HANG
         JSR   COUT
         INY
         BNE   LOOP
HANG     JMP   HANG            ; wait for the user to restart

MSG      ASC   "THIS VOLUME CANNOT START THE COMPUTER."
         HEX   8D8D
         ASC   "INSERT A STARTUP DISK AND RESTART."
         DFB   $00
